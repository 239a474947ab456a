// What the settings buttons of the Import Job and Export Job dialogs do:
// "Settings..." runs the job settings sheet on the import's scratch
// settings, "Options..." the options of the chosen format.
#pragma once

#include "program_dialogs.h"

namespace linvale::app {

// Import Job's "Settings...": the job settings sheet titled "Settings" on a
// copy of *request.importSettings, copied back only when confirmed, with
// the display choices of request.program (confirmed ones are stored through
// request.profile and announced through request.displayChanged). False
// when cancelled or when the request has no import settings.
bool runImportSettings(ProgramDialogs& dialogs, const FileRequest& request);

// Whether type `typeIndex` (from 1) of request.types has options: on Import
// "ASCII Coordinate" (the import's field format); on Export "ASCII
// Coordinate" (the export's field format), "DXF Format", "Civilsoft Format"
// and "SoftDesk Field Book". Never without request.program and
// request.profile.
bool hasFormatOptions(const FileRequest& request, int typeIndex);
// Runs the options of that type; false when it has none or the user
// cancelled them.
bool runFormatOptions(ProgramDialogs& dialogs, const FileRequest& request, int typeIndex);

}  // namespace linvale::app
