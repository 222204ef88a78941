#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

// Pictures for the 84 x 48 panel, as the converter takes them: kept at their
// own size from the top-left corner (larger ones cut, smaller ones with white
// around), and only pure black is lit.

// Reads any picture Qt can read; a null image, with the reason in Error, when
// it cannot.
QImage ReadPicture(const QString& Path, QString& Error);
// The file patterns of every picture format this build of Qt reads, for an
// open dialog's filter: "*.bmp *.png ...".
QString PicturePatterns();
// The same from a picture file's bytes.
QImage ReadPictureData(const QByteArray& Bytes, QString& Error);
// Draws Loaded over a white Canvas from its top-left corner, so transparent
// pixels stay unlit.
void DrawOnPanelCanvas(QImage& Canvas, const QImage& Loaded);
// A panel-sized white canvas with Loaded drawn on it.
QImage PanelCanvas(const QImage& Loaded);
// The canvas's 504 display-RAM bytes.
std::array<uint8_t, 504> PictureBytes(const QImage& Canvas);
