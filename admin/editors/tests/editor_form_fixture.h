// The main window shown offscreen with one editor's view on its menu, the boxes answered by
// ScriptedAnswers, and the widget steps the editors' view tests share.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "admin/app/main_form.h"
#include "admin/base/admin_context.h"
#include "admin/frame/ui_messages.h"
#include "admin/queues/acd_editor.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"

namespace admin::testing {

// `AddViews` puts the editor's view on the main window's menu.
template <class Site, void (*AddViews)(TQdxConfigurationForm&, TAdminContext&)>
class EditorFormFixture : public Site {
protected:
    void SetUp() override {
        Site::SetUp();
        this->context_.Messages = &uiMessages_;
        this->writeKey("Configuration\\Defaults", "DisplayLogin", "NO");
        main_ = std::make_unique<TQdxConfigurationForm>(this->context_, *this->registry_);
        AddViews(*main_, this->context_);
        main_->FormCreate();
        main_->resize(790, 570);
        main_->show();
        answers_.clear();
    }
    void TearDown() override {
        main_.reset();
        Site::TearDown();
    }
    // A user's click on a tab, which the page control may refuse.
    static void clickTab(platform::ui::PageControl& pages, const std::string& caption) {
        for (int i = 0; i < pages.count(); ++i)
            if (pages.tabText(i).toStdString() == caption)
                QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(i).center());
    }
    static void retype(QLineEdit& edit, const QString& text) {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, text);
    }
    static void choose(QComboBox& combo, const QString& text) {
        combo.setCurrentIndex(combo.findText(text));
        emit combo.activated(combo.currentIndex());
    }
    // The view the menu item opens, or none.
    template <class Form> Form* open(const char* item) {
        main_->Item(item)->trigger();
        return dynamic_cast<Form*>(main_->CurrentView());
    }
    // An editor's OK, which says the server must restart, and closes the view.
    void closeWithOK(QPushButton& ok) {
        answers_.clear();
        answers_.push(platform::ui::ModalResult::Ok);
        ok.click();
        EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
        EXPECT_EQ(main_->CurrentView(), nullptr);
    }
    // The texts of the boxes asked since the last call.
    std::vector<std::string> asked() {
        std::vector<std::string> out;
        for (const auto& request : answers_.asked())
            out.push_back(request.text);
        answers_.clear();
        return out;
    }

    UiAdminMessages uiMessages_;
    platform::ui::ScriptedAnswers answers_;
    std::unique_ptr<TQdxConfigurationForm> main_;
};

} // namespace admin::testing
