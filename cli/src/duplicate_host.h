// How linvale-cli answers the library's message boxes and the duplicate
// point dialog: by the --duplicates policy, or by asking on the terminal.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "linvale/platform/ui_host.h"

namespace linvale::cli {

struct DuplicatePolicy {
    enum class Kind { Preselected, Choice, Abort, Ask };
    Kind kind = Kind::Preselected;
    int choice = 0;    // for Kind::Choice: the dialog's choice
    std::string name;  // for the rename choice
};

// "replace", "rename:NAME", "keep", "replace-all", "keep-all", "raptor",
// "abort", "ask"; nullopt for anything else.
std::optional<DuplicatePolicy> parseDuplicatePolicy(const std::string& text);

class CliHost : public ui::Host {
  public:
    // `terminal`: questions (time-out, keeping received data) are asked on
    // `in`; otherwise their default button answers.
    CliHost(DuplicatePolicy policy, std::istream& in, std::ostream& err, bool terminal = false)
        : m_policy(std::move(policy)), m_in(in), m_err(err), m_terminal(terminal) {}

    ui::Answer message(LvWindow* owner, const ui::MessageBox& box) override;
    ui::DuplicatePointAnswer duplicatePoint(LvWindow* parent,
                                            const ui::DuplicatePointDialog& dialog) override;
    // A progress line on a terminal; Ctrl+C is the Cancel button.
    void runTransfer(LvWindow* owner, std::string_view title,
                     ui::TransferMonitor& monitor) override;

    // The message of a dialog answer the policy gave and OK refused; the
    // command then fails with it.
    const std::optional<std::string>& refusal() const { return m_refusal; }

  private:
    ui::DuplicatePointAnswer ask(const ui::DuplicatePointDialog& dialog);

    DuplicatePolicy m_policy;
    std::istream& m_in;
    std::ostream& m_err;
    std::optional<std::string> m_refusal;
    bool m_terminal;
};

}  // namespace linvale::cli
