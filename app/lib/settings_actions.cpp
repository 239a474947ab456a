/*
 * Decides which settings dialog the Import Job and Export Job buttons open, and runs it through
 * ProgramDialogs. optionsOf maps the chosen file type to one kind of options. hasFormatOptions and
 * runFormatOptions both go through optionsOf, so whether "Options..." has anything to run and what
 * it runs come from the same test. runImportSettings edits a copy of the import settings and
 * copies it back only when the sheet is confirmed.
 */
#include "settings_actions.h"

#include <string_view>

#include "linvale/frontend/settings_rules.h"

namespace linvale::app {

namespace {

enum class Options { None, ImportFields, ExportFields, Dxf, Civilsoft, Fbk };

// typeIndex counts from 1, so 0, negatives and indices past the list give None. A request without
// a program or a profile also gives None, and that is what lets runFormatOptions dereference both
// without checking.
Options optionsOf(const FileRequest& request, int typeIndex) {
    if (request.program == nullptr || request.profile == nullptr || typeIndex < 1 ||
        typeIndex > static_cast<int>(request.types.size())) {
        return Options::None;
    }
    // Types are told apart only by their visible text. An entry whose text differs from these
    // literals has no options.
    const QString& name = request.types[static_cast<std::size_t>(typeIndex - 1)].text;
    if (request.purpose == FileDialogPurpose::Import) {
        return name == QLatin1String("ASCII Coordinate") ? Options::ImportFields : Options::None;
    }
    if (request.purpose != FileDialogPurpose::Export) {
        return Options::None;
    }
    if (name == QLatin1String("ASCII Coordinate")) {
        return Options::ExportFields;
    }
    if (name == QLatin1String("DXF Format")) {
        return Options::Dxf;
    }
    if (name == QLatin1String("Civilsoft Format")) {
        return Options::Civilsoft;
    }
    if (name == QLatin1String("SoftDesk Field Book")) {
        return Options::Fbk;
    }
    return Options::None;
}

}  // namespace

bool runImportSettings(ProgramDialogs& dialogs, const FileRequest& request) {
    if (request.importSettings == nullptr) {
        return false;
    }
    JobSettings scratch = *request.importSettings;
    // Without a program, the display choices start at 0 and are never stored afterwards.
    int distance = request.program != nullptr ? request.program->distanceDisplay : 0;
    int angle = request.program != nullptr ? request.program->angleNotation : 0;
    if (!dialogs.jobSettings(QString::fromLatin1(frontend::kSettingsTitle.text), scratch, distance,
                             angle)) {
        return false;
    }
    *request.importSettings = scratch;
    // The display choices are stored only when program and profile are both present. The callback
    // runs only when takeDisplayChoices reports a change and a callback is set.
    if (request.program != nullptr && request.profile != nullptr &&
        frontend::takeDisplayChoices(*request.program, *request.profile, distance, angle).changed &&
        request.displayChanged) {
        request.displayChanged();
    }
    return true;
}

bool hasFormatOptions(const FileRequest& request, int typeIndex) {
    return optionsOf(request, typeIndex) != Options::None;
}

bool runFormatOptions(ProgramDialogs& dialogs, const FileRequest& request, int typeIndex) {
    switch (optionsOf(request, typeIndex)) {
        case Options::None:
            return false;
        case Options::ImportFields:
            return dialogs.fieldFormat(frontend::FieldMode::Import, *request.profile,
                                       request.program->exportOptions, request.coordOrder);
        case Options::ExportFields:
            return dialogs.fieldFormat(frontend::FieldMode::Export, *request.profile,
                                       request.program->exportOptions, request.coordOrder);
        case Options::Dxf:
            return dialogs.dxfOptions(request.program->exportOptions);
        case Options::Civilsoft:
            return dialogs.civilsoftOptions(request.program->exportOptions);
        case Options::Fbk:
            return dialogs.fbkOptions(request.program->exportOptions);
    }
    // Reached only with a value outside the listed enumerators.
    return false;
}

}  // namespace linvale::app
