#pragma once

#include <QImage>

// The converter's picture at start: a sailing ship, black on white, 84 x 48.
QImage ShipPicture();
