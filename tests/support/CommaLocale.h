#pragma once

#include <string>

#include "tests/support/SavedEnvironment.h"
#include "tests/support/TempDir.h"

// A locale whose numbers take a decimal comma, as German and French ones do,
// made in a folder of its own with localedef (no locale need be installed).
// While the object lives the C library's LC_NUMERIC is that locale and the
// environment names it for numbers (a toolkit started meanwhile takes it up
// from there); the rest of the environment's locale stays as it was.
class CCommaLocale {
public:
    CCommaLocale();
    ~CCommaLocale();
    CCommaLocale(const CCommaLocale&) = delete;
    CCommaLocale& operator=(const CCommaLocale&) = delete;

    // The locale was made and taken.
    bool Ready() const { return ready; }

private:
    CTempDir folder;
    CSavedEnvironment environment{"LOCPATH", "LC_ALL", "LC_CTYPE", "LC_NUMERIC"};
    std::string previous;
    bool ready = false;
};
