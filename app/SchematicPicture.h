#pragma once

#include <QImage>

// The wiring between the parallel port and the device through the 74LVC245
// buffer: 400 x 213, white on black.
QImage SchematicPicture();
