// The banner picture of the About window, drawn rather than stored: a small
// stack of photographs of an evening landscape, with the program's name. It
// is drawn at twice the size of the place that shows it, so that it shrinks
// without being distorted.
#pragma once

#include <QImage>

namespace fotarium {

QImage aboutBanner(); // 978 x 290

} // namespace fotarium
