// The member files of a set: their names, whole-file reads, and the
// building of new members beside the set that take its place together.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace prelink {

// The base path of the member files: the folder as given, the file name in
// capitals.
std::filesystem::path memberBase(const std::string& base);
// The member with `extension` (".QJB" ...) as the writers name it.
std::filesystem::path memberPath(const std::string& base, const char* extension);
// The member as the readers find it: under memberPath when that exists,
// otherwise the file of the base's folder whose name matches without regard
// to case (memberPath when there is none).
std::filesystem::path findMember(const std::string& base, const char* extension);

enum class ReadResult { Ok, Missing, Failed };
ReadResult readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out);

// New contents for members, written beside them and renamed over them only
// when every one is written.
class Replacement {
  public:
    ~Replacement();
    // `failureCode` is reported when the new file cannot be created.
    void add(std::filesystem::path target, std::vector<std::uint8_t> bytes, int createFailure);
    // 0, or the code of the first failure (the targets are then untouched
    // and nothing new is left).
    int commit();

  private:
    struct Member {
        std::filesystem::path target;
        std::filesystem::path temporary;
        std::vector<std::uint8_t> bytes;
        int createFailure = 0;
    };
    std::vector<Member> m_members;
    void discard();
};

}  // namespace prelink
