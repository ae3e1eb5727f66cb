#pragma once

#include "kxDocumentPaths.h"

namespace korv {

class TaskDialog;

// The "Downloading" task dialog of a large document or image download,
// shown without waiting over the active window.
class TDownloadDialog : public IkxDownloadProgress {
public:
    TDownloadDialog();
    ~TDownloadDialog() override;

    void Show() override;
    void SetDetail(const QString &text) override;
    void SetProgress(int percent) override;
    void Close() override;
    bool Cancelled() const override { return m_cancelled; }

    TaskDialog *Dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<TaskDialog> m_dialog;
    bool m_cancelled = false;
    bool m_closing = false;
};

} // namespace korv
