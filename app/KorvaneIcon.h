#pragma once

#include <QImage>

// The program's icon, painted at any size: a buffer chip with its pins and a
// clock wave, in a few flat colours.
QImage KorvaneIcon(int Size);
