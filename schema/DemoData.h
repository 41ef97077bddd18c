#pragma once

#include <QtGlobal>
#include <functional>

namespace nv {

class Connection;

/// What generateDemoData writes: how many archive items, and the seed that fixes every other choice.
struct DemoOptions {
    int items = 200;
    quint32 seed = 1;
};

/// Fills one account set's archive database with demo data: a three-level category tree, departments
/// in two levels, employees, extra values for the drop-down lists, `items` archive items, open loans
/// (2 % of the items, at least one) and returns (5 %, at least one). Rows the template already holds
/// are kept: a category or department of the same name and parent is reused, new codes never collide
/// with existing ones. The same template, options and seed always give the same rows.
///
/// Everything is written in one transaction; on failure nothing is written. Refuses (EngineError) a
/// negative item count and a register that already holds items. `progress(done, total)` is called
/// every 10,000 items and once at the end, with `total` = `items`.
void generateDemoData(Connection& archive, const DemoOptions& options,
                      const std::function<void(int done, int total)>& progress = {});

} // namespace nv
