#pragma once

// The install bays and the installers of each bay as the scheduling service
// keeps them; the bays become the scheduler storage's resources.

#include <QList>
#include <QString>

#include <memory>

namespace korv {

class TkxApplicationContext;
class TSchedulerStorage;
class kxBayInstallersArray;
class kxInstallBayArray;

class TInstallBays {
public:
    explicit TInstallBays(TkxApplicationContext &context);
    ~TInstallBays();
    TInstallBays(const TInstallBays &) = delete;
    TInstallBays &operator=(const TInstallBays &) = delete;

    kxInstallBayArray *GetInstallBays();
    bool HasInstallBays() const;
    void LoadInstallBays();
    void LoadBayResources(TSchedulerStorage &storage);
    void SetInstallBays(kxInstallBayArray &bays);
    // The bays that came with the options; none gives an empty list.
    void ReplaceInstallBays(std::unique_ptr<kxInstallBayArray> bays);
    void ReleaseInstallBays() { m_installBays.reset(); }
    static QString GetBayNames(const QString &bayText, const TSchedulerStorage &resources);
    // The bay ids of a bay text; blanks ignored, pieces that are not whole
    // numbers skipped.
    static QList<int> ParseBayIds(const QString &bayText);
    kxBayInstallersArray *GetBayInstallers();
    void LoadBayInstallers();
    void SetBayInstallers(kxBayInstallersArray &installers);

private:
    TkxApplicationContext &m_context;
    std::unique_ptr<kxInstallBayArray> m_installBays;
    std::unique_ptr<kxBayInstallersArray> m_bayInstallers;
};

} // namespace korv
