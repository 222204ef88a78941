#pragma once

#include <QFont>

// The forms' face: MS Sans Serif at 11 pixels; where it is missing, a face of
// its metrics.
inline QFont FormFace()
{
    QFont Face;
    Face.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    Face.setPixelSize(11);
    return Face;
}
