/*
 * Picks and runs the exporter for a named format. exportFormats holds the table of formats. Each
 * entry gives a name, the numericOnly and maxLength values handed to SetPointNameCheckCriteria,
 * and the route runExport dispatches on. Callers look a format up with findExportFormat and fold
 * dialog choices into the request with applyExportOptions before calling runExport. runExport
 * checks refusals and sizes, expands an empty selection to every record, sets the name-check
 * criteria, then calls one exporter. It turns that exporter's status or count into an
 * ExportOutcome.
 */
#include "linvale/frontend/export_routing.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "linvale/frontend/database_routing.h"
#include "linvale/frontend/export_refusals.h"
#include "linvale/frontend/preinst_routing.h"
#include "linvale/frontend/moss_export.h"
#include "linvale/frontend/profile.h"
#include "linvale/platform/text.h"

namespace linvale::frontend {

namespace {

ExportOutcome outcome(ExportResult result, std::string message, int code = 0) {
    ExportOutcome o;
    o.result = result;
    o.code = code;
    o.message = std::move(message);
    return o;
}

// The library's status of an export as the worker's result.
ExportOutcome fromStatus(int status) {
    // LV_ERR_NOTHING is Abandoned and keeps its code with no message; other negatives fail; zero
    // and above are Done.
    if (status == LV_ERR_NOTHING) {
        return outcome(ExportResult::Abandoned, {}, status);
    }
    if (status < 0) {
        return outcome(ExportResult::Failed, std::string(kErrorSavingFile), status);
    }
    return outcome(ExportResult::Done, std::string(kExportComplete));
}

// The program's ASCII export yields the job's record count, or -1 when the
// file cannot be written.
ExportOutcome fromAsciiCount(int count) {
    if (count < 0) {
        return outcome(ExportResult::Failed, std::string(kErrorSavingFile));
    }
    // A count of zero means no record was written, which is Abandoned rather than Failed.
    if (count == 0) {
        return outcome(ExportResult::Abandoned, {});
    }
    return outcome(ExportResult::Done, std::string(kExportComplete));
}

}  // namespace

const std::vector<ExportFormat>& exportFormats() {
    using enum ExportRoute;
    // Built once on first use, so pointers returned by findExportFormat stay valid for the
    // program's life. "TRPS" shares the Sdr2x route.
    static const std::vector<ExportFormat> formats = {
        {"ASCII Coordinate", 61239, 0, 16, Ascii},
        {"DXF Format", 61222, 0, 16, Dxf},
        {"Quarn Raw", 61224, 0, 16, QuarnRaw},
        {"SDR2x Format", 61226, 1, 4, Sdr2x},
        {"RaptorA Database", 61229, 1, 9, RaptorA},
        {"RaptorB Database", 122, 1, 9, RaptorB},
        {"VX-H Pre-Installed DB", 127, 0, 16, PreInstalled},
        {"TDS Format", 61227, 1, 16, Tds},
        {"SoftDesk Field Book", 61228, 1, 16, SoftDeskFieldBook},
        {"Civilsoft Format", 139, 1, 16, Civilsoft},
        {"TRPS", 100, 1, 4, Sdr2x},
        {"Land Soft - Topocomp", 116, 1, 16, LandSoft},
        {"MOSS Format", 32796, 0, 32, Moss},
    };
    return formats;
}

const ExportFormat* findExportFormat(std::string_view name) {
    for (const ExportFormat& format : exportFormats()) {
        if (format.name == name) {
            return &format;
        }
    }
    return nullptr;
}

const ExportFormat& coordinateListFormat() {
    // Has the same name as the table's ASCII entry but the CoordinateList route. It is not in the
    // table, so findExportFormat never returns it.
    static const ExportFormat format{"ASCII Coordinate", 61239, 0, 16, ExportRoute::CoordinateList};
    return format;
}

const ExportFormat& databaseExportFormat(bool raptorA) {
    // The dereference relies on both database names being present in the table.
    return *findExportFormat(raptorA ? "RaptorA Database" : "RaptorB Database");
}

std::string exportNotAvailableMessage(const ExportFormat& format) {
    return "The " + std::string(format.name) + " export is not available yet.";
}

std::string exportPathRefusal(const ExportFormat& format, const std::filesystem::path& path) {
    // The longest path that fits fileName with its terminating zero: a 260-byte field would allow
    // 259.
    constexpr std::size_t kLongest = sizeof(DxfExportOptions{}.fileName) - 1;
    if (format.route == ExportRoute::Dxf && path.native().size() > kLongest) {
        return "The DXF file path is longer than " + std::to_string(kLongest) + " characters.";
    }
    return {};
}

void applyExportOptions(ExportRequest& request, const ExportFormat& format,
                        const ExportOptions& options) {
    auto decimals = [](int value, int fallback) {
        // Only 1 to 9 decimals are accepted; for example, a precision of 12 keeps the request's
        // current value.
        return value >= 1 && value <= 9 ? value : fallback;
    };
    switch (format.route) {
        case ExportRoute::Dxf:
            request.dxf.withCodes = options.includeCodes ? 1 : 0;
            request.dxf.withStakeout = options.includeStakeout ? 1 : 0;
            request.dxf.textHeight = options.textHeight;
            break;
        case ExportRoute::Ascii:
            request.asciiDecimals = decimals(options.precision, request.asciiDecimals);
            break;
        case ExportRoute::Civilsoft:
            request.coordinates.decimals = static_cast<int16_t>(
                decimals(options.civilsoftDecimals, request.coordinates.decimals));
            request.coordinates.withElevation = options.civilsoft3D != 0 ? 1 : 0;
            break;
        case ExportRoute::SoftDeskFieldBook:
            request.coordinates.withElevation = options.fbk3D != 0 ? 1 : 0;
            break;
        case ExportRoute::CoordinateList:
            request.coordinates.decimals =
                static_cast<int16_t>(decimals(options.precision, request.coordinates.decimals));
            request.coordinates.withElevation = options.ascii3D != 0 ? 1 : 0;
            // Only comma or space replace the delimiter; any other choice leaves the request's
            // delimiter.
            if (options.asciiDelimiter == LV_ASCII_COMMA ||
                options.asciiDelimiter == LV_ASCII_SPACE) {
                request.delimiter = options.asciiDelimiter;
            }
            break;
        default:
            break;
    }
}

ExportOutcome runExport(const ExportFormat& format, const ExportRequest& request) {
    if (format.route == ExportRoute::NotAvailable) {
        return outcome(ExportResult::NotAvailable, exportNotAvailableMessage(format));
    }
    if (std::string refusal = exportPathRefusal(format, request.path); !refusal.empty()) {
        return outcome(ExportResult::Failed, std::move(refusal));
    }
    if (std::string refusal = exportRefusal(format.name, request.settings); !refusal.empty()) {
        return outcome(ExportResult::Failed, std::move(refusal));
    }
    // A negative count, or a selection whose size differs from the count, fails before any
    // exporter or name-check setting runs.
    if (request.recordCount < 0 ||
        (!request.selection.empty() &&
         request.selection.size() != static_cast<std::size_t>(request.recordCount))) {
        return outcome(ExportResult::Failed, std::string(kErrorSavingFile));
    }
    std::vector<int> all;
    const int* selection = request.selection.data();
    if (request.selection.empty()) {
        // An empty selection stands for every record, each marked 1.
        all.assign(static_cast<std::size_t>(request.recordCount), 1);
        selection = all.data();
    }
    // The criteria are library state set before dispatch, so the exporter's name checks use this
    // format's rules.
    SetPointNameCheckCriteria(format.numericOnly, format.maxLength);

    const char* path = request.path.c_str();
    JobSettings settings = request.settings;
    const int job = request.job;
    int status = 0;
    switch (format.route) {
        case ExportRoute::Ascii: {
            FieldDefinition definition =
                request.asciiFields != nullptr
                    ? *request.asciiFields
                    : FieldDefinition::forMode(FieldMode::Export, Profile::forProgram(),
                                               settings.coord_order);
            if (request.asciiDecimals != definition.decimals()) {
                // The field text is reparsed with the requested decimals. If it fails to parse,
                // the original definition is kept.
                if (std::optional<FieldDefinition> other = FieldDefinition::parse(
                        definition.text(), definition.mode(), request.asciiDecimals)) {
                    definition = *other;
                }
            }
            return fromAsciiCount(
                exportAsciiFile(request.path, job, request.recordCount, selection, definition));
        }
        case ExportRoute::Dxf: {
            DxfExportOptions dxf = request.dxf;
            if (!platform::copyWhole(dxf.fileName, request.path.native())) {
                // Only a path with a zero byte gets here: the length is checked above.
                return outcome(ExportResult::Failed, std::string(kErrorSavingFile));
            }
            // Like the exporters below, it reports through status, which fromStatus maps after the
            // switch.
            ExportToDXF(&dxf, job, selection, &status);
            break;
        }
        case ExportRoute::QuarnRaw:
            ExportQuarnRaw(path, &settings, request.recordCount, job, selection, &status);
            break;
        case ExportRoute::Sdr2x:
            ExportToSDR2x(&settings, path, job, selection, &status);
            break;
        case ExportRoute::Tds:
            ExportToTDS(&settings, path, job, selection, &status);
            break;
        case ExportRoute::SoftDeskFieldBook:
            ExportToSoftFBK(&settings, path, job, &request.coordinates, selection,
                            request.table.data(), static_cast<int>(request.table.size()), &status);
            break;
        case ExportRoute::Civilsoft:
            ExportToCivilsoft(&settings, path, job, &request.coordinates, selection, &status);
            break;
        case ExportRoute::LandSoft:
            ExportToLandSoft(&settings, path, job, selection, &status);
            break;
        case ExportRoute::CoordinateList:
            ExportToASCII(&settings, path, job, request.delimiter, &request.coordinates, selection,
                          &status);
            break;
        case ExportRoute::RaptorA:
        case ExportRoute::RaptorB: {
            DatabaseExport database;
            database.path = request.path;
            database.job = job;
            database.recordCount = request.recordCount;
            // A missing selection has become all ones here, so exportDatabase sees every record
            // and writes the coordinate table.
            database.selection = selection;
            database.settings = settings;
            database.table = request.table;
            database.raptorA = format.route == ExportRoute::RaptorA;
            status = exportDatabase(database);
            break;
        }
        case ExportRoute::Moss:
            // MOSS and the pre-installed route build their own outcomes and skip fromStatus.
            return exportMoss(request, selection);
        case ExportRoute::PreInstalled: {
            // Above 0 is written; the set library's refusals have their texts.
            const int result = exportPreInstalled(request.path, job, selection, settings);
            std::string message = preInstalledExportMessage(result);
            if (result > 0) {
                return outcome(ExportResult::Done,
                               message.empty() ? std::string(kExportComplete) : message);
            }
            return outcome(ExportResult::Failed, std::move(message), result);
        }
        case ExportRoute::NotAvailable:
            break;
    }
    return fromStatus(status);
}

}  // namespace linvale::frontend
