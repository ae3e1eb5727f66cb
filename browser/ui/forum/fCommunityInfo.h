#pragma once

#include "fForumTopics.h"

#include <memory>

class QPushButton;

namespace korv {

class TInfoSheetFrame;
class TkxForum;

// The Community tab of the vehicle information page: the vehicle's topics,
// and new topics about the vehicle in forum 11 ("New Vehicles") or 12
// ("Older Cars") by its age, with the vehicle in the subject.
class TCommunityInfoFrame : public TForumTopicsFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCommunityInfoFrame(QWidget *owner);
    ~TCommunityInfoFrame() override;

    // The information page's sheet holding a new frame: the vehicle's topics
    // for the forums node, a topic's posts for a topic node.
    static TInfoSheetFrame *CreateSheet(QWidget *parent);

    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;

    void NewTopicButtonClick();
    // The forum a new topic of a vehicle of that year goes to, by the year
    // now: 11 for one newer than four years, else 12.
    static void ChooseForum(TkxForum &forum, int vehicleYear, int currentYear);

    QWidget *SearchPanel() const { return m_searchPanel; }
    QPushButton *NewTopicButton() const { return m_newTopicButton; }
    TkxForum *Forum() const { return m_forum.get(); }

protected:
    void PageControlChange() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<TkxForum> m_forum;
    QWidget *m_searchPanel;
    QPushButton *m_newTopicButton;
};

} // namespace korv
