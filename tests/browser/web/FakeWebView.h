/*
 * Lets code that needs a web view run without an engine: requests are stored or counted for a test
 * to inspect, and nothing is loaded. While a ScopedFakeWebViews lives, views made through the
 * factory are these fakes, and its destructor puts the previous factory back.
 */
#pragma once

#include "widgets/WebView.h"

#include <QStringList>

namespace korv::test {

// A web view that records what is asked of it.
class FakeWebView : public IWebView {
public:
    using IWebView::IWebView;

    void Navigate(const QUrl &url) override { Navigations << url; }
    void SetHtml(const QString &html, const QUrl &) override { Html << html; }
    void SetUserCss(const QString &css) override { Css << css; }
    void SetContextMenuEnabled(bool enabled) override { ContextMenu = enabled; }
    void SetScrollBarsVisible(bool visible) override { ScrollBars = visible; }
    void Print() override { ++Prints; }
    void SelectAll() override { ++SelectAlls; }
    void Refresh() override { ++Refreshes; }
    bool IsLoading() const override { return false; }
    // Follows Navigate only; SetHtml leaves the address as it was.
    QUrl Url() const override { return Navigations.isEmpty() ? QUrl() : Navigations.last(); }

    QList<QUrl> Navigations;
    QStringList Html;
    QStringList Css;
    bool ContextMenu = true;
    bool ScrollBars = true;
    int Prints = 0;
    int SelectAlls = 0;
    int Refreshes = 0;
};

// Registers FakeWebView as the factory while it lives.
class ScopedFakeWebViews {
public:
    ScopedFakeWebViews()
        : m_previous(SetWebViewFactory([this](QWidget *parent) {
              // The factory writes to this object through the captured pointer, and Last keeps
              // just the newest view.
              Last = new FakeWebView(parent);
              return Last;
          }))
    {
    }
    ~ScopedFakeWebViews() { SetWebViewFactory(std::move(m_previous)); }
    FakeWebView *Last = nullptr;

private:
    WebViewFactory m_previous;
};

} // namespace korv::test
