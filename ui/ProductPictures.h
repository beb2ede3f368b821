#pragma once
// The program's own pictures, drawn when they are needed: the splash picture (a terrain panel
// on a black key colour, so that the splash window takes the panel's outline) and the small
// pictures of the about box.
#include <QImage>
#include <QSize>

QImage DrawSplashPicture(QSize size);
QImage DrawAboutLogo(QSize size);
QImage DrawAboutBanner(QSize size);
