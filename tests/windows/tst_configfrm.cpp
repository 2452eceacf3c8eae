#include "TconfigFrm.h"
#include "base/IniFile.h"
#include "support/HttpServer.h"
#include "watch/WatchSettings.h"
#include "windows/WindowTest.h"

using namespace vantor;

class ConfigFrmTest : public test::WindowTest {
    Q_OBJECT

    std::unique_ptr<TConfig> config;
    std::unique_ptr<TconfigFrm> window;

    std::filesystem::path iniPath() const { return *dir / "config.ini"; }
    std::string stored(const char* section, const char* key) {
        return IniFile::load(iniPath()).read(section, key, "<missing>");
    }
    // Starts a connection test without a proxy against this address.
    void testAgainst(const std::string& url) {
        window->netType->setCurrentIndex(0);
        window->setTestAddress(QString::fromStdString(url));
        QTest::mouseClick(window->testBtn, Qt::LeftButton);
    }

    void prepare() override {
        config = std::make_unique<TConfig>();
        app::ConfigFile(iniPath()).load(*config);
        config->setHttpAgent(
            std::make_shared<const THttpAgent>(THttpAgent{true, "proxy.lan", 3128, "", "", "", 100, 200, 5}));
        config->optimize.assign(1, '2'); // not = "2": GCC 12 warns wrongly on that
        window = std::make_unique<TconfigFrm>(*config, app::ConfigFile(iniPath()));
        window->show();
    }
    void finish() override { window.reset(); }

private slots:
    void theWatchPageSavesTheAlertRules() {
        window->pages->setCurrentIndex(window->pages->count() - 1);
        QCOMPARE(window->pages->tabText(window->pages->currentIndex()), QString("店铺监控"));
        QCOMPARE(window->pricePercent->value(), 10.0); // the defaults while nothing is saved
        QVERIFY(window->newItem->isChecked());
        QVERIFY(!window->useBtn3->isEnabled());
        window->pricePercent->setValue(5.5);
        window->salesFactor->setValue(2);
        window->newItem->setChecked(false);
        QVERIFY(window->useBtn3->isEnabled());
        QTest::mouseClick(window->useBtn3, Qt::LeftButton);
        QVERIFY(!window->useBtn3->isEnabled());
        const watch::AlertRules saved = watch::WatchSettingsFile(iniPath()).alertRules();
        QCOMPARE(saved.pricePercent, 5.5);
        QCOMPARE(saved.salesFactor, 2.0);
        QVERIFY(saved.badRating);
        QVERIFY(!saved.newItem);
        QCOMPARE(stored("Watch", "AlertNewItem"), std::string("0"));
        QVERIFY(messages.isEmpty());
    }

    void everyLabelOfTheAnalysisPageHasItsAnswer() {
        QWidget* page = nullptr;
        for (int i = 0; i < window->pages->count(); ++i)
            if (window->pages->tabText(i) == "分析参数") page = window->pages->widget(i);
        QVERIFY(page);
        auto* form = page->findChild<QFormLayout*>();
        QVERIFY(form);
        QCOMPARE(form->rowCount(), 3);
        for (int row = 0; row < form->rowCount(); ++row) {
            QWidget* field = form->itemAt(row, QFormLayout::FieldRole)->widget();
            QVERIFY(field);
            QVERIFY(field->isEnabled() || qobject_cast<QCheckBox*>(field));
            auto* edit = qobject_cast<QLineEdit*>(field);
            auto* box = qobject_cast<QCheckBox*>(field);
            QVERIFY(edit ? edit->isReadOnly() && !edit->text().isEmpty() : box && box->isChecked());
        }
    }

    void theFieldsShowTheSettingsAndApplyInstallsTheEdits() {
        QCOMPARE(window->netType->currentIndex(), 1);
        QCOMPARE((QStringList{window->server->text(), window->port->text(), window->readTimeOut->text(),
                              window->connectTimeOut->text(), window->connectTime->text()}),
                 (QStringList{"proxy.lan", "3128", "100", "200", "5"}));
        QCOMPARE(window->optimizeComb->currentIndex(), 2);
        QVERIFY(!window->useBtn->isEnabled());
        QVERIFY(window->stopBtn->isHidden());

        // "应用" writes the file and installs the agent.
        type(window->user, "me");
        QVERIFY(window->useBtn->isEnabled());
        type(window->port, "8118");
        QTest::mouseClick(window->useBtn, Qt::LeftButton);
        QVERIFY(messages.isEmpty());
        QVERIFY(!window->useBtn->isEnabled());
        QCOMPARE(config->getHttpAgent()->User + ":" + std::to_string(config->getHttpAgent()->Port),
                 "me:8118");
        QCOMPARE(stored("Net", "AgentType") + ":" + stored("Net", "Port"), "-1:8118");
        QVERIFY(window->isVisible());
    }

    void theDatabasePageSavesAServerRefusesAPasswordAndTestsTheConnection() {
        window->pages->setCurrentIndex(3);
        QCOMPARE(window->dbType->currentIndex(), 0);
        QVERIFY(!window->dbUrl->isEnabled());
        window->dbType->setCurrentIndex(1);
        QVERIFY(window->dbUrl->isEnabled());
        type(window->dbUrl, "postgresql://team:secret@db.lan/vantor");
        QTest::mouseClick(window->useBtn2, Qt::LeftButton);
        QCOMPARE(messages, QStringList{"密码不写入配置文件，请写在 ~/.pgpass 或环境变量 PGPASSWORD 中"});
        QCOMPARE(stored("Db", "Url"), "<missing>");

        // Nobody listens on port 1: the verdict comes back into the page.
        type(window->dbUrl, "postgresql://team@127.0.0.1:1/vantor");
        QTest::mouseClick(window->dbTestBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->dbState->text().startsWith("连接数据库失败："), 15000);
        QVERIFY(window->dbTestBtn->isEnabled());

        // Saving it asks first; 否 keeps the old setting.
        auto asked = answerQuestion(QMessageBox::No);
        QTest::mouseClick(window->useBtn2, Qt::LeftButton);
        QVERIFY(*asked);
        QCOMPARE(stored("Db", "Url"), "<missing>");
        QVERIFY(window->dbState->text().startsWith("连接数据库失败："));
        asked = answerQuestion(QMessageBox::Yes);
        QTest::mouseClick(window->useBtn2, Qt::LeftButton);
        QVERIFY(*asked);
        QCOMPARE(stored("Db", "Url"), "postgresql://team@127.0.0.1:1/vantor");
        QCOMPARE(window->dbState->text(), QString("数据库设置已保存，重新启动程序后生效。"));
        window->dbType->setCurrentIndex(0);
        QTest::mouseClick(window->okBtn2, Qt::LeftButton);
        QCOMPARE(stored("Db", "Url"), "");
        QVERIFY(!window->isVisible());
    }

    void aProxyWithoutServerIsRefusedButOkStillCloses() {
        type(window->server, "");
        QTest::mouseClick(window->useBtn, Qt::LeftButton);
        QCOMPARE(messages, QStringList{"保存失败，请输入服务器名！"});
        QCOMPARE(config->getHttpAgent()->Server, std::string("proxy.lan"));
        QTest::mouseClick(window->okbtn, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(stored("Net", "Server"), std::string("")); // the file kept its first-start value
    }

    void aBadNumberIsRefusedResetAndKeepsTheWindowOpen() {
        type(window->port, "80a");
        type(window->readTimeOut, "7");
        QTest::mouseClick(window->okbtn, Qt::LeftButton);
        QCOMPARE(messages, QStringList{"保存失败，端口、读取超时间隔、连接超时间隔必须为数字！"});
        QCOMPARE(
            (QStringList{window->port->text(), window->readTimeOut->text(), window->connectTimeOut->text()}),
            (QStringList{"8080", "0", "0"}));
        QVERIFY(window->isVisible());
        QCOMPARE(config->getHttpAgent()->Port, 3128);
    }

    void theScheduleIsSavedOnItsOwnButton() {
        window->optimizeComb->setCurrentIndex(0);
        QVERIFY(window->useBtn1->isEnabled());
        QTest::mouseClick(window->useBtn1, Qt::LeftButton);
        QVERIFY(!window->useBtn1->isEnabled());
        QCOMPARE(stored("Other", "optimize"), std::string("0"));
    }

    void theTestRefusesFieldsItCannotUse() {
        type(window->port, "80a");
        QTest::mouseClick(window->testBtn, Qt::LeftButton);
        QCOMPARE(messages, QStringList{"端口号必须是数字！"});
        QVERIFY(window->stopBtn->isHidden());
    }

    void aTestPassesAgainstAServerThatAnswers() {
        test::HttpServer server(
            [](const test::HttpRequest&) { return test::HttpReply::page("<html>ok</html>"); });
        testAgainst(server.url("/"));
        QVERIFY(messages.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(window->testState->text(), QString("测试连接通过！"), 20000);
        QVERIFY(window->stopBtn->isHidden());
        QVERIFY(window->okbtn->isEnabled());
        QCOMPARE(server.requestCount(), size_t(1));
        // The tested settings were neither saved nor installed.
        QCOMPARE(config->getHttpAgent()->AgentType, true);
    }

    void aStoppedTestSaysSoAndFreesTheControls() {
        test::HttpServer slow(
            [](const test::HttpRequest&) { return test::HttpReply::late("late", std::chrono::seconds(30)); });
        testAgainst(slow.url("/"));
        QCOMPARE(window->testState->text(), QString("正在连接测试,请稍等...."));
        QVERIFY(!window->stopBtn->isHidden());
        QVERIFY(!window->okbtn->isEnabled() && !window->cancel->isEnabled() && !window->server->isEnabled());
        QTest::mouseClick(window->stopBtn, Qt::LeftButton);
        QCOMPARE(window->testState->text(), QString("连接中止！"));
        QVERIFY(window->stopBtn->isHidden() && window->okbtn->isEnabled() && window->server->isEnabled());
        // The aborted download gives no late verdict over the stop.
        QTest::qWait(300);
        QCOMPARE(window->testState->text(), QString("连接中止！"));
    }
};

int main(int argc, char** argv) {
    return vantor::test::runWindowTest<ConfigFrmTest>(argc, argv);
}

#include "tst_configfrm.moc"
