// The program's icon, drawn in code.
#pragma once

#include <QIcon>

namespace dorvane {

// Dorvane's window icon, drawn in code so the program needs no image plug-in.
QIcon AppIcon();

} // namespace dorvane
