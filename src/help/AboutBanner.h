// The banner picture of the About window, drawn rather than stored: a small
// stack of photographs over an evening landscape, with the program's name.
#pragma once

#include <QImage>

namespace fotarium {

QImage aboutBanner(); // 640 x 327

} // namespace fotarium
