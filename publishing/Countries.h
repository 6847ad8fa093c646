#pragma once
// The countries the user profile offers: two-letter codes with their English names, as the
// maker's service knows them (codes of the late 1990s, Czechoslovakia's "CS" and the Soviet Union's
// "SU" among them).
#include <QList>
#include <QPair>
#include <QString>

// Sorted by name; first the code, then the name.
const QList<QPair<QString, QString>> &ProfileCountries();
