/*
 * Turns a loaded code list into JSON text, one string per output line. codeListJson writes a
 * header object with the version, sorted flag and target, then one object per node of the tree,
 * each tagged with its depth. codeRecordsJson instead fills a flat record for each code, in the
 * order codesInOrder gives, and writes that. Reals go through appendReal, and nested attributes
 * recurse through appendAttributes.
 */
#include "codes_json.h"

#include <cmath>
#include <cstdio>

#include "code_records.h"
#include "json.h"

namespace linvale::cli {

namespace {

// A double as "%.17g"; a value that is not finite as the string "nan",
// "inf" or "-inf", so that a stored real always shows.
void appendReal(std::string& out, double value) {
    // JSON has no literal for NaN or infinity, so these are caught before appendJsonNumber and
    // written as quoted strings.
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        appendJsonNumber(out, value);
    }
}

// Writes the attributes as a JSON array and recurses into each attribute's children, so the output
// nests exactly as deep as the attribute tree.
void appendAttributes(std::string& out, const std::vector<tagsmith::CodeListAttr>& attributes) {
    out += '[';
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const tagsmith::CodeListAttr& attr = attributes[i];
        // A separator goes only between elements, so an empty vector gives "[]".
        if (i > 0) {
            out += ", ";
        }
        out += '{';
        appendJsonKey(out, "type", true);
        out += std::to_string(attr.type);
        appendJsonKey(out, "name");
        appendJsonString(out, attr.name);
        appendJsonKey(out, "text");
        appendJsonString(out, attr.text);
        appendJsonKey(out, "extra");
        appendJsonString(out, attr.extra);
        appendJsonKey(out, "value");
        appendJsonString(out, attr.value);
        appendJsonKey(out, "children");
        appendAttributes(out, attr.children);
        out += '}';
    }
    out += ']';
}

// Builds one node as a single-line object. The depth is not stored in the node; the caller
// supplies it from its traversal.
std::string nodeJson(int depth, const tagsmith::CodeListNode& node) {
    const tagsmith::CodeListItem& item = node.item;
    std::string out = "{";
    appendJsonKey(out, "depth", true);
    out += std::to_string(depth);
    appendJsonKey(out, "label");
    appendJsonString(out, node.label);
    appendJsonKey(out, "type");
    out += std::to_string(item.type);
    appendJsonKey(out, "text1");
    appendJsonString(out, item.firstText);
    appendJsonKey(out, "text2");
    appendJsonString(out, item.secondText);
    appendJsonKey(out, "text3");
    appendJsonString(out, item.thirdText);
    appendJsonKey(out, "attrs");
    appendAttributes(out, item.attributes);
    appendJsonKey(out, "chartix");
    out += std::to_string(item.chartixKind);
    appendJsonKey(out, "mapref");
    appendJsonString(out, item.MapRef);
    appendJsonKey(out, "ignore");
    out += std::to_string(item.ignoreCode);
    appendJsonKey(out, "layer");
    appendJsonString(out, item.Layer);
    appendJsonKey(out, "size_type");
    out += std::to_string(item.SizeType);
    appendJsonKey(out, "paper");
    appendReal(out, item.paperSize);
    appendJsonKey(out, "ground");
    appendReal(out, item.groundSize);
    appendJsonKey(out, "scale");
    appendReal(out, item.scaleSize);
    appendJsonKey(out, "line_type");
    out += std::to_string(item.LineType);
    appendJsonKey(out, "pline_type");
    out += std::to_string(item.PlineType);
    appendJsonKey(out, "smooth");
    out += std::to_string(item.Smooth);
    appendJsonKey(out, "res_int");
    // Each reserved array is written as exactly four elements, indices 0 to 3, for example [1, 2,
    // 3, 4]. The member must hold at least four entries.
    for (std::size_t i = 0; i < 4; ++i) {
        out += i == 0 ? "[" : ", ";
        out += std::to_string(item.reservedIntegers[i]);
    }
    out += ']';
    appendJsonKey(out, "res_real");
    for (std::size_t i = 0; i < 4; ++i) {
        out += i == 0 ? "[" : ", ";
        appendReal(out, item.reservedReals[i]);
    }
    out += ']';
    appendJsonKey(out, "res_text");
    for (std::size_t i = 0; i < 4; ++i) {
        out += i == 0 ? "[" : ", ";
        appendJsonString(out, item.reservedTexts[i]);
    }
    out += "]}";
    return out;
}

// A one-character field as a one-character string; "" when it is zero.
void appendLetter(std::string& out, char letter) {
    // The view points at the by-value parameter itself. It is used only inside this call, so it
    // never outlives `letter`.
    appendJsonString(out, letter == '\0' ? std::string_view() : std::string_view(&letter, 1));
}

}  // namespace

std::vector<std::string> codeListJson(const tagsmith::LoadResult& read) {
    std::vector<std::string> lines;
    lines.push_back("{\"version\": " + std::to_string(read.version) +
                    ", \"sorted\": " + std::to_string(read.list.sorted) +
                    ", \"target\": " + std::to_string(read.list.target) + "}");
    // The tree is walked with an explicit stack instead of recursion. Each entry pairs a node with
    // its depth, and the root starts at depth 0.
    std::vector<std::pair<const tagsmith::CodeListNode*, int>> pending{{&read.list.root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        lines.push_back(nodeJson(depth, *node));
        // Children are pushed in reverse so that the first child is popped next, which gives
        // pre-order. For example, a root with children A and B, where A has a child C, yields
        // lines in the order root (0), A (1), C (2), B (1).
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.emplace_back(&*child, depth + 1);
        }
    }
    return lines;
}

std::vector<std::string> codeRecordsJson(const tagsmith::CodeList& list) {
    std::vector<std::string> lines;
    for (const tagsmith::CodeListItem* item : tagsmith::codesInOrder(list.root)) {
        // The record is value-initialised, so any field fillCodeRecord leaves unset is zero. A
        // zero letter field then prints as "" through appendLetter.
        TsmCodeRecord record{};
        tagsmith::fillCodeRecord(*item, record);
        // Only a subset of the record's fields is written, each on the same single line as the
        // others.
        std::string out = "{";
        appendJsonKey(out, "kind", true);
        appendLetter(out, record.Kind);
        appendJsonKey(out, "code");
        appendJsonString(out, record.Code);
        appendJsonKey(out, "mapref");
        appendJsonString(out, record.MapRef);
        appendJsonKey(out, "size");
        appendReal(out, record.Size);
        appendJsonKey(out, "size_type");
        appendLetter(out, record.SizeType);
        appendJsonKey(out, "ignore");
        out += std::to_string(record.IgnoreCode);
        appendJsonKey(out, "layer");
        appendJsonString(out, record.Layer);
        appendJsonKey(out, "line_style");
        appendLetter(out, record.LineStyle);
        appendJsonKey(out, "dim");
        appendLetter(out, record.PlineDim);
        appendJsonKey(out, "smooth");
        out += std::to_string(record.Smooth);
        out += '}';
        lines.push_back(std::move(out));
    }
    return lines;
}

}  // namespace linvale::cli
