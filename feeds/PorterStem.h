#pragma once
// Porter's suffix-stripping stemmer (1980), in the form of its reference implementation,
// including its departures: "bli" -> "ble", "logi" -> "log", and words of two characters or
// fewer left alone. The word is taken as given: callers lower-case it where they need to
// (capital letters count as consonants).
#include <QString>

QString PorterStem(const QString &word);
