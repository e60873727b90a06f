#pragma once
// The application's 32 x 32 icon (icons/32x32.png), embedded by the build: the default icon of
// every window and the tray's icon.

#include <cstddef>

extern const unsigned char kAppIconPng[];
extern const std::size_t kAppIconPngSize;
