#pragma once

#include <QPixmap>

namespace nv {

// The pictures of the start-up windows, drawn by the program itself (no image files): a shelf of
// archive boxes in the product's blue, with the product's name where a window has room for it.

/// The splash and About picture, 400 × 300: name, version and the shelf.
QPixmap splashPicture();

/// The background of the server-address dialog, 256 × 168, with its caption "服务器名称或IP地址" drawn
/// on it (the dialog has no caption bar).
QPixmap serverAddressPicture();

/// The banner across the top of the account-set windows, 333 × 50.
QPixmap accountBannerPicture();

/// The picture beside the login fields, 96 × 120: a key over an archive box.
QPixmap loginPicture();

} // namespace nv
