// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's printer: the system's, or a PDF file in the documents folder
// where there is no printer. One for the whole run; Setup changes it for
// every later job.

#include "print/printer.h"

namespace Varnolt {

Printer& printer();
// Replaces the printer (tests); nullptr restores the real one. Returns the
// replacement that was in place (nullptr for the real printer), so that a
// nested replacement can put it back.
Printer* setPrinter(Printer* replacement);

} // namespace Varnolt
