#pragma once

#include <QString>

#include "TovikHWI/OpenError.h"

// What the program tells when the keyboard cannot be opened at start-up, in both languages: a
// keyboard that is present but cannot be opened is told apart from a missing one.
QString openFailureText(tovik::hwi::OpenError error);
