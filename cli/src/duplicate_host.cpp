#include "duplicate_host.h"

#include <sstream>

namespace linvale::cli {

std::optional<DuplicatePolicy> parseDuplicatePolicy(const std::string& text) {
    using Kind = DuplicatePolicy::Kind;
    static const std::pair<const char*, int> kChoices[] = {
        {"replace", 0}, {"keep", 2}, {"replace-all", 3}, {"keep-all", 4}, {"raptor", 5}};
    DuplicatePolicy policy;
    for (const auto& [name, choice] : kChoices) {
        if (text == name) {
            policy.kind = Kind::Choice;
            policy.choice = choice;
            return policy;
        }
    }
    if (text.rfind("rename:", 0) == 0) {
        policy.kind = Kind::Choice;
        policy.choice = 1;
        policy.name = text.substr(7);
        return policy;
    }
    if (text == "abort") {
        policy.kind = Kind::Abort;
        return policy;
    }
    if (text == "ask") {
        policy.kind = Kind::Ask;
        return policy;
    }
    return std::nullopt;
}

ui::Answer CliHost::message(LvWindow*, const ui::MessageBox& box) {
    m_err << "linvale-cli: " << box.text << '\n';
    return box.defaultAnswer;
}

ui::DuplicatePointAnswer CliHost::duplicatePoint(LvWindow*,
                                                 const ui::DuplicatePointDialog& dialog) {
    using Kind = DuplicatePolicy::Kind;
    ui::DuplicatePointAnswer answer;
    switch (m_policy.kind) {
        case Kind::Ask:
            return ask(dialog);
        case Kind::Abort:
            answer.abort = true;
            return answer;
        case Kind::Choice:
            answer.choice = m_policy.choice;
            answer.name = m_policy.name;
            break;
        case Kind::Preselected:
            answer.choice = dialog.preselected;
            break;
    }
    const std::string refused = dialog.check(answer.choice, answer.name);
    if (!refused.empty()) {
        m_refusal = refused;
        answer.abort = true;
    }
    return answer;
}

ui::DuplicatePointAnswer CliHost::ask(const ui::DuplicatePointDialog& dialog) {
    m_err << dialog.windowTitle << "\n" << dialog.heading << "\n\n";
    m_err << "      " << dialog.staticHeads[0] << "  " << dialog.staticHeads[1];
    for (const std::string& column : dialog.columns) {
        m_err << "  " << std::string(10 - column.size(), ' ') << column;
    }
    m_err << '\n';
    for (const auto* row : {&dialog.oldRow, &dialog.newRow}) {
        m_err << row->label << "  " << row->typeCode << "         " << row->name;
        for (const std::string& value : row->values) {
            m_err << ' ' << value;
        }
        m_err << '\n';
    }
    m_err << '\n';
    for (std::size_t i = 0; i < dialog.choices.size(); ++i) {
        m_err << (static_cast<int>(i) == dialog.preselected ? " *" : "  ") << i + 1 << ". "
              << dialog.choices[i] << '\n';
    }
    int preselected = dialog.preselected;
    for (;;) {
        m_err << "Choice 1-6 (with 2: the new point name), Enter for " << preselected + 1
              << ", a to abort: " << std::flush;
        std::string line;
        ui::DuplicatePointAnswer answer;
        if (!std::getline(m_in, line) || line == "a" || line == "A") {
            answer.abort = true;
            return answer;
        }
        std::istringstream words(line);
        int number = 0;
        answer.choice = preselected;
        if (words >> number) {
            answer.choice = number - 1;
            words >> answer.name;
        }
        const std::string refused = dialog.check(answer.choice, answer.name);
        if (refused.empty()) {
            return answer;
        }
        m_err << "Linvale Error: " << refused << '\n';
        preselected = answer.choice >= 0 && answer.choice < 6 ? answer.choice : preselected;
    }
}

}  // namespace linvale::cli
