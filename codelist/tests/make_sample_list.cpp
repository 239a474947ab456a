// Writes the sample code list samples/codes.clt: a topographic survey's
// codes for RaptorA/B instruments, in folders, with stored codes, help
// texts, input prompts and Chartix symbols and lines.
//   make_sample_list OUTPUT.clt
#include <cstdio>

#include "clt_file.h"

using namespace tagsmith;

namespace {

// One sample code. stored becomes the stored code, help the help text, and mapRef the map
// reference of its Chartix symbol or line.
struct Code {
    const char* display;
    const char* stored;
    const char* help;
    int chartix;  // -1 none, 0 symbol, 1 line
    const char* mapRef;
};

// The prefix goes to secondText, the description to thirdText, and listLabel to
// attributes[0].value, which the RaptorA/B export uses as the list's Identfr.
CodeListNode folder(const char* heading, const char* prefix, const char* description,
                    const char* listLabel) {
    CodeListNode node{heading, newItem(1), {}};
    node.item.firstText = heading;
    node.item.secondText = prefix;
    node.item.thirdText = description;
    node.item.attributes[0].value = listLabel;
    return node;
}

// The layer is set to CHARTIX only for a code with a Chartix kind. A code with -1 keeps newItem's
// layer.
CodeListNode code(const Code& c) {
    CodeListNode node{c.display, newItem(0), {}};
    node.item.firstText = c.display;
    node.item.secondText = c.stored;
    node.item.thirdText = c.help;
    node.item.chartixKind = c.chartix;
    node.item.MapRef = c.mapRef;
    if (c.chartix >= 0) {
        node.item.Layer = "CHARTIX";
    }
    return node;
}

}  // namespace

// Takes exactly one argument, the output path. It exits with 2 on bad usage, with 1 if the save
// fails, and with 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_sample_list OUTPUT.clt\n", stderr);
        return 2;
    }
    CodeList list = newCodeList();
    list.name = "codes";
    list.root.label = "codes";
    // With target 2 and sorted set to 0, the folders keep the order in which they are built here.
    list.target = 2;
    list.sorted = 0;

    CodeListNode topo = folder("TOPO", "T", "Ground features", "TOPO");
    for (const Code& c : {Code{"TREE", "TR", "Tree: girth and spread", 0, "TREE"},
                          Code{"BUSH", "", "Bush or shrub", 0, "BUSH"},
                          Code{"FENCE", "FE", "Fence line", 1, "FENCE"},
                          Code{"HEDGE", "HE", "Hedge line, centre", 1, "HEDGE"},
                          Code{"WALL", "WA", "Wall face", 1, "CONTINUOUS"},
                          Code{"BANK TOP", "BT", "Top of bank", 1, "BANK"},
                          Code{"BANK TOE", "BB", "Toe of bank", 1, "BANK"}}) {
        topo.children.push_back(code(c));
    }
    CodeListNode roads = folder("ROADS", "R", "Carriageway and kerbs", "ROADS");
    for (const Code& c : {Code{"KERB", "KB", "Kerb, top face", 1, "KERB"},
                          Code{"CHANNEL", "CH", "Channel at the kerb", 1, "CONTINUOUS"},
                          Code{"CL", "CL", "Road centre line", 1, "CENTRE"},
                          Code{"EDGE", "EP", "Edge of surfacing", 1, "CONTINUOUS"}}) {
        roads.children.push_back(code(c));
    }
    CodeListNode services = folder("SERVICES", "S", "", "UTIL");
    for (const Code& c : {Code{"MH", "MH", "Manhole cover: cover level", 0, "MANHOLE"},
                          Code{"GULLY", "GY", "Road gully", 0, "GULLY"},
                          Code{"WV", "WV", "Water valve", 0, "VALVE"},
                          Code{"HYDRANT", "FH", "Fire hydrant", 0, "HYDRANT"},
                          Code{"LAMP", "LP", "Lamp column", 0, "LAMP"}}) {
        services.children.push_back(code(c));
    }
    // A manhole asks for its depth on the instrument.
    CodeListAttr& depth = services.children[0].item.attributes[1];
    depth.type = 1;
    depth.text = "Depth";
    depth.value = "5";
    // SERVICES becomes a subfolder of ROADS rather than a top-level folder.
    roads.children.push_back(services);

    CodeListNode control = folder("CONTROL", "C", "Stations and benchmarks", "CTRL");
    for (const Code& c : {Code{"STN", "STN", "Traverse station", 0, "STATION"},
                          Code{"BM", "BM", "Benchmark", 0, "BENCHMARK"}}) {
        control.children.push_back(code(c));
    }
    // SPOT sits at the root after the folders. It has no stored code and no Chartix drawing.
    list.root.children = {topo, roads, control, code({"SPOT", "", "Spot level", -1, ""})};

    if (!saveCodeList(list, argv[1])) {
        std::fprintf(stderr, "make_sample_list: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
