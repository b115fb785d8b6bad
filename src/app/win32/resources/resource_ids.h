// Identifiers of the resources every Strevo program carries, shared by the resource script
// and the code that loads them. A plain macro: the resource compiler reads this file too.
#pragma once

// The application icon; the lowest number, so Explorer shows it for the file.
#define STREVO_APP_ICON 1
