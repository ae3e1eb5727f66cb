#pragma once

// The NPD report's side on the scheduling service: the record of a
// submission, and the one question whether to take part.

namespace korv {

class ISchedulingPrompts;
class TkxApplicationContext;
class TQuickBooksConnection;

class TNPDSubmissions {
public:
    // prompts is the owner's, which may change it later.
    TNPDSubmissions(TkxApplicationContext &context, TQuickBooksConnection &connection,
                    ISchedulingPrompts *const &prompts);

    void AddNPDSubmission();
    // Asked once per installation, with QuickBooks set up and no NPD id yet.
    void PromptForNPDReport();

private:
    TkxApplicationContext &m_context;
    TQuickBooksConnection &m_connection;
    ISchedulingPrompts *const &m_prompts;
};

} // namespace korv
