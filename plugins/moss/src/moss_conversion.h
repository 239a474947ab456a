// The conversion of a job file's raw lines into a MOSS survey file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace gridferry {

// A message box of the conversion: a setting value it does not know.
struct Notice {
    std::string text;
    std::string title;
};
using NoticeSink = std::function<void(const Notice&)>;

// The model name of a MOSS file: the file's name without its folders, cut
// before its first "."; a name without "." is taken whole.
std::string modelName(std::string_view mossPath);

// An angle in DDD.MMSS as the seven (or more) digits of MOSS: at least
// three integer digits and four decimals without the point, rounded half
// away from zero on the decimal text ("90.3" gives "0903000"). An empty
// field stays empty. False when the field is not a decimal number.
bool mossAngle(std::string_view field, std::string& out);

// Writes the MOSS lines (CR LF) of one conversion into `out`, which the
// caller drains as it likes: the model lines at construction, then the
// lines of each raw line, then "999" and "fini" at finish().
class MossWriter {
  public:
    MossWriter(std::string_view model, std::string& out, NoticeSink notices = {});

    // One raw line, without its line end.
    void line(std::string_view raw);
    void finish();

    // A setting of the raw file that MOSS cannot take was reported in the
    // header.
    bool unsupported() const { return m_unsupported; }

  private:
    void comment(std::string_view text);
    void header();
    void warning(const std::string& text);
    void put(std::string_view text);
    void notice(const char* text, const char* title);

    std::string& m_out;
    NoticeSink m_notices;
    char m_distUnit = 'M';
    int m_zeroAzimuth = 0;
    int m_coordOrder = 1;
    // The value of an angle unit or vertical angle zero MOSS cannot take, as
    // the comment wrote it; empty when it can.
    std::string m_angleUnits;
    std::string m_zeroVa;
    bool m_headerPending = true;
    bool m_unsupported = false;
};

// The whole conversion in memory (for tests and fuzzing): the MOSS text of
// `raw` (lines ended by LF or CR LF) for the model name, and whether the
// header reported an unsupported setting.
std::string convertText(std::string_view raw, std::string_view model, bool* unsupported,
                        NoticeSink notices = {});

// ConvertSpecificRaptortoMOSS: reads `rawPath`, writes `mossPath` and
// returns the status (0, -2, -3, -9, -31).
int convertFile(const char* rawPath, const char* mossPath, const NoticeSink& notices);

}  // namespace gridferry
