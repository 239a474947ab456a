// Code lists at the size of a large survey office's list: N codes (default
// 10,000) in folders of 100, each code with a stored code, help, a prompt
// and Chartix fields. Saves the list, opens it again and reads its codes as
// a host does, runs the compatibility check and writes each export (the
// RaptorA/B file from the same codes in folders of 20 under groups of 20,
// so that every selection list fits); prints the time of each.
//   tagsmith_bench [--records N]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "clt_file.h"
#include "compatibility.h"
#include "exports.h"
#include "report.h"
#include "tagsmith/tagsmith.h"

namespace {

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// "<prefix><number>", without the operator+ that GCC 12 warns about.
std::string numbered(const char* prefix, long number) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%ld", prefix, number);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 10000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0) {
            count = std::atol(argv[i + 1]);
        }
    }
    char folder[] = "/tmp/linvale-tagsmith-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    using namespace tagsmith;
    CodeList list;
    list.name = "office";
    list.target = 2;
    list.sorted = 0;
    list.root.label = "office";
    for (long i = 0; i < count; ++i) {
        if (i % 100 == 0) {
            const std::string heading = numbered("F", i / 100);
            CodeListNode folderNode{heading, newItem(1), {}};
            folderNode.item.firstText = heading;
            list.root.children.push_back(std::move(folderNode));
        }
        const std::string label = numbered("C", i);
        CodeListNode code{label, newItem(0), {}};
        code.item.firstText = label;
        code.item.secondText = numbered("STORED-C", i);
        code.item.thirdText = numbered("One-line help for the code C", i);
        code.item.attributes[1].text = "Height?";
        code.item.chartixKind = static_cast<std::int32_t>(i % 2);
        code.item.MapRef = numbered("SYMBOL_", i % 37);
        code.item.Layer = "CHARTIX";
        list.root.children.back().children.push_back(std::move(code));
    }
    const std::filesystem::path path = listPath(folder, "office");

    std::printf("tagsmith_bench: %ld codes\n", count);
    std::printf("%-40s %10s %14s %12s\n", "step", "wall s", "codes/s", "peak MiB");
    int failures = 0;
    const auto step = [&](const char* name, auto body) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = body();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-40s %10.3f %14.0f %12.1f%s\n", name, seconds,
                    static_cast<double>(count) / seconds, peakMiB(), ok ? "" : "  FAILED");
        failures += ok ? 0 : 1;
        bench::tableRow(name, count, seconds);
    };
    step("code list saved", [&] { return saveCodeList(list, path); });
    step("code list opened", [&] {
        const LoadResult read = loadCodeList(path);
        return read.status == LoadStatus::Ok &&
               read.list.root.children.size() == static_cast<std::size_t>((count + 99) / 100);
    });
    step("codes read by a host", [&] {
        TsmCodeRecord record{};
        long codes = Tsm_GetFirstCode(folder, "office", &record);
        const long expected = codes;
        while (codes > 0 && Tsm_GetNextCode(&record) == 1) {
            --codes;
        }
        return expected == count && codes == 1;
    });
    step("compatibility check (RaptorA/B)", [&] {
        // Every folder of 100 and the root break the limit of 24 children.
        return checkCompatibility(list).size() == static_cast<std::size_t>((count + 99) / 100 + 1);
    });
    list.directory = folder;
    const std::filesystem::path out = std::filesystem::path(folder) / "export.out";
    for (const std::int32_t target : {0, 1, 3}) {
        list.target = target;
        step(target == 3   ? "Orbis text exported"
             : target == 0 ? "VX-D/E/F brace text exported"
                           : "VX-H brace text exported",
             [&] { return writeExportFile(list, out).status == ExportStatus::Done; });
    }
    CodeList raptor;
    raptor.target = 2;
    raptor.directory = folder;
    for (const CodeListNode& hundred : list.root.children) {
        for (std::size_t i = 0; i < hundred.children.size(); ++i) {
            if (i % 20 == 0) {
                const std::size_t index =
                    raptor.root.children.empty() ? 0 : raptor.root.children.back().children.size();
                if (raptor.root.children.empty() || index == 20) {
                    const std::string group =
                        numbered("G", static_cast<long>(raptor.root.children.size()));
                    CodeListNode groupNode{group, newItem(1), {}};
                    groupNode.item.firstText = group;
                    raptor.root.children.push_back(std::move(groupNode));
                }
                CodeListNode& groupNode = raptor.root.children.back();
                const std::string heading =
                    numbered("F", static_cast<long>(groupNode.children.size()));
                CodeListNode folderNode{heading, newItem(1), {}};
                folderNode.item.firstText = heading;
                groupNode.children.push_back(std::move(folderNode));
            }
            CodeListNode code = hundred.children[i];
            code.label = numbered("C", static_cast<long>(i % 20));
            code.item.firstText = code.label;
            raptor.root.children.back().children.back().children.push_back(std::move(code));
        }
    }
    step("RaptorA/B file exported",
         [&] { return writeExportFile(raptor, out).status == ExportStatus::Done; });
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
