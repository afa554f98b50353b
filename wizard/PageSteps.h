#pragma once

#include "wizard/WizardPage.h"

// Page changes for a host that keeps its own page array and index and moves the pages
// itself, rather than deriving from wizard::CWizardHost. Each returns the new index.

// Next: hides the current page and asks it (OnNext); on yes shows the following page, on
// no shows the same page again.
template <class Pages> int WizardNext(const Pages& pages, int index) {
    WizardPage& current = *pages[index];
    current.Hide();
    if (!current.OnNext()) {
        current.Show();
        return index;
    }
    ++index;
    pages[index]->Show();
    return index;
}

// Back: hides the current page and shows the one before it; no page is asked.
template <class Pages> int WizardBack(const Pages& pages, int index) {
    pages[index]->Hide();
    --index;
    pages[index]->Show();
    return index;
}
