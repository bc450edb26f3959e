#pragma once
// How the data file reader talks to the person using it: a message to read, and a question
// to answer with OK/Yes or Cancel/No. The desktop program shows boxes; the command-line tool
// prints and answers by its options; tests record the texts.

#include <string>

namespace hydrel {

class TsFilePrompt {
public:
    virtual ~TsFilePrompt() = default;
    // A message with an OK button. Texts use "\r" as their line break.
    virtual void Show(const std::string& text) = 0;
    // A question: true for OK or Yes.
    virtual bool Confirm(const std::string& text) = 0;
};

}  // namespace hydrel
