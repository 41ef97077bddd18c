#!/usr/bin/env bash
# Sets up, builds and runs the product. This is the README's run command.
# For now the product is the data side: a data folder beside the programs with the system
# database, the template and a demo account set, and a look at what they hold.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NV_BUILD_DIR:-$root/build}
data=${NV_DATA_DIR:-$build/bin/data}
demo_code=${NV_DEMO_ACCOUNT:-DEMO}
demo_items=${NV_DEMO_ITEMS:-5000}

"$root/scripts/build.sh"
nvctl="$build/bin/nvctl"

"$nvctl" init --data "$data"
if ! "$nvctl" account list --data "$data" | grep -qw "$demo_code"; then
  "$nvctl" demo --data "$data" --account "$demo_code" --items "$demo_items" --seed 1
fi

echo
echo "== Account sets in $data"
"$nvctl" account list --data "$data"
echo
echo "== Demo account set $demo_code"
"$nvctl" sql --data "$data" --account "$demo_code" \
  "select (select count(*) from zc_Item) as 档案数, (select count(*) from Pub_ItemType) as 类别数, (select count(*) from zc_jc) as 借出未还, (select count(*) from zc_gh) as 已归还, (select count(*) from YG) as 员工数"
echo
echo "== First items of the register"
"$nvctl" sql --data "$data" --account "$demo_code" \
  "select top 10 ItemType, ItemNO, ItemName, DjDate, GG, Config from zc_Item order by ItemType, ItemNO"
