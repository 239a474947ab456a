/*
 * Fills a host's TsmCodeRecord from a list code, from the default symbol or from the default line,
 * with sizeOf mapping size types 0, 1 and 2 to the letters 'P', 'G' and 'S'. The library-wide
 * state lives in one function-local static, created on the first call.
 */
#include "code_records.h"

#include "linvale/platform/text.h"

namespace tagsmith {

namespace {

using linvale::platform::copyField;

// The letter and size of a size type; false for a value without a letter.
bool sizeOf(std::int32_t sizeType, double paper, double ground, double scale, char& letter,
            double& size) {
    // Any other size type leaves both outputs untouched. The callers ignore the result, so the
    // record keeps whatever SizeType and Size it had before.
    switch (sizeType) {
        case 0:
            letter = 'P';
            size = paper;
            return true;
        case 1:
            letter = 'G';
            size = ground;
            return true;
        case 2:
            letter = 'S';
            size = scale;
            return true;
        default:
            return false;
    }
}

}  // namespace

void fillCodeRecord(const CodeListItem& item, TsmCodeRecord& record) {
    // Every chartixKind other than kSymbol, kNoChartix included, yields kind 'S'.
    record.Kind = item.chartixKind == kSymbol ? 'P' : 'S';
    copyField(record.Code, item.secondText.empty() ? item.firstText : item.secondText);
    copyField(record.MapRef, item.MapRef);
    record.IgnoreCode = item.ignoreCode;
    copyField(record.Layer, item.Layer);
    sizeOf(item.SizeType, item.paperSize, item.groundSize, item.scaleSize, record.SizeType,
           record.Size);
    if (record.Kind == 'S') {
        const bool custom = item.LineType != 0;
        record.LineStyle = custom ? 'C' : 'S';
        // A custom line always gives '2'. A simple line gives '2' for PlineType 0 and '3' for any
        // other value, so PlineType 1 gives '3'.
        record.PlineDim = custom || item.PlineType == 0 ? '2' : '3';
        record.Smooth = item.Smooth;
    }
}

void fillDefaultSymbol(const DefaultChartix& symbol, TsmCodeRecord& record) {
    record.Kind = 'P';
    // Default records carry an empty code, and their IgnoreCode is never set.
    copyField(record.Code, "");
    copyField(record.MapRef, symbol.MapRef);
    sizeOf(symbol.SizeType, symbol.paperSize, symbol.groundSize, symbol.scaleSize, record.SizeType,
           record.Size);
    copyField(record.Layer, symbol.Layer);
}

void fillDefaultLine(const DefaultChartix& line, TsmCodeRecord& record) {
    record.Kind = 'S';
    copyField(record.Code, "");
    copyField(record.MapRef, line.MapRef);
    sizeOf(line.SizeType, line.paperSize, line.groundSize, line.scaleSize, record.SizeType,
           record.Size);
    record.LineStyle = line.LineType != 0 ? 'C' : 'S';
    // Here the dimension follows PlineType even for a custom line, so LineType 1 with PlineType 1
    // gives 'C' and '3'. The unset value -1 gives the same 'C' and '3'.
    record.PlineDim = line.PlineType != 0 ? '3' : '2';
    record.Smooth = line.Smooth;
    copyField(record.Layer, line.Layer);
}

LibraryState& libraryState() {
    // A static local is initialised once, on first use, and every call returns that same object.
    static LibraryState state;
    return state;
}

}  // namespace tagsmith
