#include "RunCli.h"
#include "base/DateTime.h"
#include "base/GbkText.h"
#include "demo-market/DemoMarket.h"
#include "support/GatheredData.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace vantor;

namespace {

// A data folder whose proxy setting leads to the demo market.
class GatherCommands : public ::testing::Test, protected test::CliFolder {
protected:
    void SetUp() override {
        test::writeFile(dir / "config.ini",
                        "[Net]\nAgentType=-1\nServer=127.0.0.1\nPort=" + std::to_string(market.port()) +
                            "\nConnectTime=2\nConnectTimeOut=-55000\nReadTimeOut=-25000\n");
    }
    static size_t lines(const std::string& text, const std::string& prefix) {
        size_t n = 0;
        for (size_t at = 0; (at = text.find("\r\n" + prefix, at)) != std::string::npos; at += 2)
            ++n;
        return n;
    }

    demo::DemoMarket market;
};

} // namespace

TEST_F(GatherCommands, SearchShopsPrintsTheResultGridAsCsv) {
    auto r = run("search-shops --category 1 --range 80");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("序号,选择,掌柜,店铺名,信用,信用级别,主营,网址,宝贝数量,地点\r\n"),
              std::string::npos)
        << r.out;
    demo::ShopQuery q;
    q.categoryId = "16";
    auto expected = market.model().findShops(q);
    EXPECT_EQ(lines(r.out, "1,,"), 1u);
    EXPECT_NE(r.out.find(",http://shop"), std::string::npos);
    EXPECT_NE(r.out.find("共搜索到" + std::to_string(expected.size()) + "家符合条件的店铺"),
              std::string::npos);
    EXPECT_NE(r.out.find("\r\n" + std::to_string(std::min<size_t>(expected.size(), 80)) + ",,"),
              std::string::npos);
}

TEST_F(GatherCommands, ASearchWithoutConditionsIsRefusedWithStatusTwo) {
    auto r = run("search-shops");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("请输入店铺名称或类别等条件进行搜索！"), std::string::npos) << r.out;
    for (const char* bad : {"--order sideways", "--range 500", "--levels 0,3"})
        EXPECT_EQ(run(std::string("search-shops --category 1 ") + bad).status, 2) << bad;
    EXPECT_TRUE(market.requests().empty());
}

TEST_F(GatherCommands, GatherSalesByAddressOrFromTheSearchResultStoresTheShops) {
    const auto& shop = market.model().shops()[3];
    auto r = run("gather-sales --shop " + shop.webAddress() + " --items 2");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count("select count(*) from dianbase where dianzhu='" + shop.nick + "'"), 1);
    // Never found by a search, the shop still has its name: its page says it.
    EXPECT_EQ(count("select count(*) from dianbase where dianming='" + shop.name + "'"), 1);
    EXPECT_EQ(count("select count(*) from itemInfo"), 2);
    EXPECT_GT(count("select count(*) from saleInfo"), 0);
    EXPECT_NE(r.out.find(shop.nick), std::string::npos);

    r = run("gather-sales --category 1 --pick 1,3 --items 1");
    ASSERT_EQ(r.status, 0) << r.out;
    // Items are counted per shop, the run's total beside: shops are on the wire together.
    for (const char* line : {"[1] 已采集商品1个（本次共", "[2] 已采集商品1个（本次共", "本次共2个）"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(count("select count(*) from dianbase where dianzhu<>'" + shop.nick + "'"), 2);
    EXPECT_EQ(run("gather-sales --category 1 --pick 999").status, 2);
    EXPECT_EQ(run("gather-sales --shop http://x --pick 1").status, 2);
}

TEST_F(GatherCommands, AFailingShopStopsTheRunWithStatusOneAndTheShopsBeforeItStay) {
    const auto& first = market.model().shops()[3];
    const auto& second = market.model().shops()[4];
    const auto& third = market.model().shops()[5]; // on the wire with the second, never saved
    market.faults().add(demo::parseFaultRule("kind=error&status=500&match=shop" + second.shopNo + "."));
    auto r = run("gather-sales --shop " + first.webAddress() + " --shop " + second.webAddress() + " --shop " +
                 third.webAddress() + " --items 1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("连接超时.....！请检查你的网络状态是否良好？或通过工具选项增加连接时间。"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(count("select count(*) from dianbase"), 1);
    // The last line says what was kept and names the failures by reason (ConnectTime 2: three tries).
    EXPECT_TRUE(r.out.ends_with("正在采集的店铺未保存。原因：连接超时。失败：HTTP 500 3次\n")) << r.out;
}

TEST_F(GatherCommands, TheWatchListItsRoundsTheReportAndTheSchedule) {
    const auto& shop = market.model().shops()[21];
    EXPECT_EQ(run("watch add --shop http://www.taobao.com").status, 2);
    auto added = run("watch add --shop " + shop.webAddress() + " --items 2 --ratings");
    ASSERT_EQ(added.status, 0) << added.out;
    EXPECT_NE(added.out.find("已加入监控：" + shop.webAddress() + "（序号1）"), std::string::npos)
        << added.out;

    auto round = run("watch run");
    ASSERT_EQ(round.status, 0) << round.out;
    EXPECT_NE(round.out.find("店铺监控更新完成：店铺1家，变化1条（提醒0条）"), std::string::npos)
        << round.out;
    auto list = run("watch list");
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')),
              "序号,店铺名,掌柜,网址,跟踪商品数,跟踪评价,加入时间,上次更新,下次更新,状态\r");
    EXPECT_NE(list.out.find("1," + shop.name + "," + shop.nick + "," + shop.webAddress() + ",2,是,"),
              std::string::npos)
        << list.out;

    auto report = run("watch report --since 2000-01-01 --shop 1");
    ASSERT_EQ(report.status, 0);
    EXPECT_EQ(report.out.rfind("日期,店铺,类型,商品,旧值,新值,说明,提醒\r\n", 0), 0u) << report.out;
    EXPECT_NE(report.out.find("," + shop.name + ",开始监控,"), std::string::npos) << report.out;
    EXPECT_EQ(run("watch report --since 26-11-2026").status, 2);
    auto written = run("watch report --out " + (dir / "report.csv").string());
    ASSERT_EQ(written.status, 0) << written.out;
    EXPECT_NE(gbkToUtf8(test::readFile(dir / "report.csv")).find("开始监控"), std::string::npos);

    // The schedule goes to the settings and to a systemd user timer; a machine without a user session
    // is told how to enable it.
    test::TempDir home;
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    auto daily = run("watch schedule --daily 07:45");
    EXPECT_EQ(daily.status, 0) << daily.out;
    const std::string timer = test::readFile(home / "systemd/user/vantor-watch.timer");
    EXPECT_NE(timer.find("OnCalendar=*-*-* 07:45:00\nPersistent=true"), std::string::npos) << timer;
    EXPECT_NE(test::readFile(home / "systemd/user/vantor-watch.service").find(" watch run"),
              std::string::npos);
    EXPECT_NE(test::readFile(dir / "config.ini").find("Schedule=daily 07:45"), std::string::npos);
    EXPECT_EQ(run("watch schedule --daily 25:00").status, 2);
    EXPECT_EQ(run("watch schedule --off").status, 0);
    EXPECT_FALSE(std::filesystem::exists(home / "systemd/user/vantor-watch.timer"));
    unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(run("watch remove --shop 7").status, 1);
    EXPECT_EQ(run("watch remove --shop " + shop.webAddress()).status, 0);
    EXPECT_EQ(count("select count(*) from watchShop"), 0);
    // Nothing to watch is a failed round.
    EXPECT_EQ(run("watch run").status, 1);
}

TEST_F(GatherCommands, TheDemoGathersAFewShopsOfItsOwnMarket) {
    auto r = run("demo");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("序号,掌柜,店铺名,信用,宝贝数,销售记录数\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(count("select count(*) from dianbase"), 3);
    EXPECT_EQ(count("select count(*) from itemInfo"), 9);
    EXPECT_TRUE(market.requests().empty()); // the demo starts a market of its own
}

TEST_F(GatherCommands, GatherRatingsSavesTheRangeAndKeepsNothingOfAFailedRun) {
    const auto& shops = market.model().shops();
    const demo::Shop& shop = *std::find_if(shops.begin(), shops.end(), [](const demo::Shop& s) {
        return s.ratingCount > 150 && !s.ratingsChange;
    });
    const std::string address = "gather-ratings --shop " + shop.webAddress();
    auto refused = run(address + " --from 10 --to 10");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("下载范围数据输入错误，起始量要小于结束量！"), std::string::npos)
        << refused.out;
    EXPECT_TRUE(market.requests().empty());

    market.faults().add(demo::parseFaultRule("kind=error&match=currentPage"));
    auto failed = run(address);
    EXPECT_EQ(failed.status, 1) << failed.out;
    EXPECT_NE(failed.out.find("采集失败：本次采集的资料均未保存。"), std::string::npos) << failed.out;
    EXPECT_EQ(count("select count(*) from dianbase"), 0);

    market.faults().clear();
    auto r = run(address + " --from 1 --to 100");
    ASSERT_EQ(r.status, 0) << r.out;
    const int expected = 100;
    EXPECT_EQ(count("select count(*) from pjinfo"), expected);
    EXPECT_NE(r.out.find("采集完成：已保存店铺1家，评价" + std::to_string(expected) + "条。"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("序号,掌柜,店铺名,信用,评价数,最新评价,最早评价\r\n"), std::string::npos) << r.out;

    // A range saves exactly its ratings; one past the shop's last rating saves none and says why.
    auto range = run(address + " --from 130 --to 145");
    ASSERT_EQ(range.status, 0) << range.out;
    EXPECT_EQ(count("select count(*) from pjinfo"), expected + 16);
    EXPECT_NE(range.out.find("评价16条。"), std::string::npos) << range.out;
    const std::string past = std::to_string(shop.ratingCount + 1);
    auto beyond = run(address + " --from " + past + " --to " + std::to_string(shop.ratingCount + 50));
    ASSERT_EQ(beyond.status, 0) << beyond.out;
    EXPECT_NE(beyond.out.find("掌柜" + shop.nick + "只有" + std::to_string(shop.ratingCount) +
                              "条评价，不到下载范围的起始第" + past + "条，未下载评价。"),
              std::string::npos)
        << beyond.out;
}

TEST_F(GatherCommands, RankItemsPrintsTheRankingAndRefusesAMissingName) {
    auto refused = run("rank-items --range 20");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("请输入商品名称或类别等条件进行搜索！"), std::string::npos) << refused.out;
    EXPECT_TRUE(market.requests().empty());

    auto r = run("rank-items --name 新款 --range 10 --out " + (dir / "rank.csv").string());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto found = market.model().findItems({.words = "新款", .low = {}, .high = {}, .location = ""});
    EXPECT_NE(r.out.find("共搜索到" + std::to_string(found.size()) + "个符合条件的商品"), std::string::npos);
    const std::string file = test::readFile(dir / "rank.csv");
    EXPECT_EQ(lines(file, ""), 11u) << "header and ten rows, each ending in CR LF";
}

TEST_F(GatherCommands, RankCategorySavesTheMonthAndTheExportShowsTheMovementOnScreenOnly) {
    auto r = run("rank-category --category 0 --depth 20");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("采集完成：已保存1个类目的排行，商品20个。"), std::string::npos) << r.out;
    EXPECT_EQ(count("select count(*) from itemTop where typeId='99'"), 20);
    const std::string month = std::to_string(DateTime::now().month);
    auto shown = run("export ranking --category 0 --month " + month);
    EXPECT_NE(shown.out.find(",收藏人数,地点,链接,排名变化\r\n1,"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(",新上榜\r\n"), std::string::npos);
    ASSERT_EQ(
        run("export ranking --category 0 --month " + month + " --out " + (dir / "top.csv").string()).status,
        0);
    const std::string exported = test::readFile(dir / "top.csv");
    EXPECT_NE(exported.find(toGbk(",地点,链接\r\n")), std::string::npos);
    EXPECT_EQ(exported.find(toGbk("排名变化")), std::string::npos);
    EXPECT_EQ(run("rank-category --category 0 --depth 401").status, 2);
}

namespace {

// Whether a request of the market belongs to the shop: its own host, or its user id or one of its
// items' ids as a whole number in the address.
bool belongsTo(const std::string& url, const demo::MarketModel& model, const demo::Shop& shop) {
    if (url.find("//shop" + shop.shopNo + ".") != std::string::npos) return true;
    std::set<std::string> ids{shop.userId};
    for (int i : shop.items)
        ids.insert(model.items()[size_t(i)].id);
    for (size_t at = 0; (at = url.find_first_of("0123456789", at)) != std::string::npos;) {
        const size_t end = std::min(url.find_first_not_of("0123456789", at), url.size());
        if (ids.count(url.substr(at, end - at))) return true;
        at = end;
    }
    return false;
}

} // namespace

TEST_F(GatherCommands, AKilledSalesRunIsResumedWithoutFetchingItsCommittedShopsAgain) {
    const auto& model = market.model();
    // Shops whose pages stay the same from visit to visit, so two runs can be compared.
    std::vector<const demo::Shop*> eight;
    for (const auto& shop : model.shops())
        if (eight.size() < 8 && shop.index >= 20 && !shop.ratingsChange) eight.push_back(&shop);
    std::string shops;
    for (const demo::Shop* shop : eight)
        shops += " --shop " + shop->webAddress();
    EXPECT_EQ(run("gather-sales --resume").status, 0) << "nothing to resume is no failure";

    // Slow pages give the kill a shop's time after the third commit.
    market.faults().add(demo::parseFaultRule("kind=delay&ms=40"));
    const auto output = dir / "killed.txt";
    const pid_t cli =
        test::startCli("--data-dir " + dir.path().string() + " gather-sales --items 2" + shops, output);
    ASSERT_GT(cli, 0);
    auto printed = [&] { return std::filesystem::exists(output) ? test::readFile(output) : std::string(); };
    for (int wait = 0; wait < 3000 && printed().find("已下载：3/8家店铺") == std::string::npos; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(printed().find("已下载：3/8家店铺"), std::string::npos) << printed();
    kill(cli, SIGKILL);
    waitpid(cli, nullptr, 0);
    const std::int64_t committed = count("select count(*) from salesRun where done=1");
    ASSERT_GE(committed, 3);
    ASSERT_LT(committed, 8);
    EXPECT_EQ(count("select count(*) from dianbase"), committed) << "the shop in hand was not kept half";

    market.faults().clear();
    const size_t before = market.requests().size();
    auto resumed = run("gather-sales --resume");
    ASSERT_EQ(resumed.status, 0) << resumed.out;
    EXPECT_NE(resumed.out.find("继续上次未完成的采集（剩余" + std::to_string(8 - committed) + "家店铺）"),
              std::string::npos)
        << resumed.out;
    const auto requests = market.requests();
    ASSERT_GT(requests.size(), before);
    for (size_t r = before; r < requests.size(); ++r)
        for (std::int64_t s = 0; s < committed; ++s)
            EXPECT_FALSE(belongsTo(requests[r], model, *eight[size_t(s)])) << requests[r];
    EXPECT_EQ(count("select count(*) from salesRun where done=0"), 0);

    test::CliFolder whole;
    test::writeFile(whole.dir / "config.ini", test::readFile(dir / "config.ini"));
    ASSERT_EQ(whole.run("gather-sales --items 2" + shops).status, 0);
    db::TDM resumedFile(dir / "lmd_pin.db"), wholeFile(whole.dir / "lmd_pin.db");
    const std::string resumedData = test::gatheredData(resumedFile.cn1());
    const std::string wholeData = test::gatheredData(wholeFile.cn1());
    const auto differ =
        std::mismatch(resumedData.begin(), resumedData.end(), wholeData.begin(), wholeData.end());
    EXPECT_TRUE(differ.first == resumedData.end() && differ.second == wholeData.end())
        << "first difference at byte " << differ.first - resumedData.begin() << ": "
        << std::string(differ.first, resumedData.end()).substr(0, 200);
}

namespace {

// Every file of a folder (the chart and list documents), name and bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = test::readFile(entry.path());
    return files;
}

std::multiset<std::string> sortedLines(const std::string& text) {
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line.substr(line.find(',') + 1)); // without the row number
    return lines;
}

// The moments of today's saves, which two runs cannot share, as "<today>".
std::string withoutToday(std::string text) {
    const std::string today = DateTime::now().toString().substr(0, 10);
    for (size_t at = 0; (at = text.find(today, at)) != std::string::npos;)
        text.replace(at, 19, "<today>");
    return text;
}

} // namespace

TEST_F(GatherCommands, AServerStoreGathersAndShowsByteForByteWhatTheDataFileShows) {
    test::PgServer server;
    EXPECT_EQ(run("config db --url postgresql://someone:secret@127.0.0.1:5432/vantor").status, 2);
    auto refused = run("config db --url postgresql://postgres@127.0.0.1:1/vantor");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("无法连接数据库服务器"), std::string::npos) << refused.out;
    EXPECT_EQ(test::readFile(dir / "config.ini").find("[Db]"), std::string::npos) << "nothing saved";
    const std::string url = server.url("gathered");
    ASSERT_EQ(run("config db --url " + url).status, 0);
    EXPECT_NE(run("config show").out.find("Url=" + url), std::string::npos);

    test::CliFolder file; // the same commands on the data file
    test::writeFile(file.dir / "config.ini", "[Net]\nAgentType=-1\nServer=127.0.0.1\nPort=" +
                                                 std::to_string(market.port()) + "\nConnectTime=2\n");
    std::string shops;
    int chosen = 0;
    for (const auto& shop : market.model().shops())
        if (chosen < 3 && shop.index >= 3 && !shop.ratingsChange && shop.ratingCount > 20) {
            shops += " --shop " + shop.webAddress();
            ++chosen;
        }
    const char* commands[] = {"gather-sales --items 2",
                              "gather-ratings --to 60",
                              "export sales-shops",
                              "export sales-items --shop 2",
                              "export rating-shops",
                              "export ratings --shop 3",
                              "analyse ranking --shop 1 --from 2000-01-01",
                              "analyse time --shop 2 --from 2000-01-01",
                              "analyse trend --shop 3 --from 2000-01-01",
                              "analyse rating-trend --shop 1 --from 2000-01-01",
                              "analyse rating-check --shop 2 --from 2000-01-01",
                              "compact"};
    for (const std::string command : commands) {
        const std::string args = command + (command.starts_with("gather") ? shops : "");
        auto onServer = run(args), onFile = file.run(args);
        ASSERT_EQ(onServer.status, 0) << args << "\n" << onServer.out;
        ASSERT_EQ(onFile.status, 0) << args << "\n" << onFile.out;
        // The rating view's shop list names no order, and the file's plan has none to give: same lines.
        if (command.ends_with("rating-shops")) {
            EXPECT_EQ(sortedLines(withoutToday(onServer.out)), sortedLines(withoutToday(onFile.out))) << args;
        } else if (command.starts_with("export")) {
            EXPECT_EQ(withoutToday(onServer.out), withoutToday(onFile.out)) << args;
        }
    }
    EXPECT_EQ(filesIn(dir / "gallery"), filesIn(file.dir / "gallery"));
    EXPECT_FALSE(std::filesystem::exists(dir / "lmd_pin.db")) << "the server holds the data";
}

TEST_F(GatherCommands, TwoGatherersOnOverlappingShopsLeaveEachShopItemSaleAndRatingOnceOnTheServer) {
    test::PgServer server;
    const std::string url = server.url("shared");
    test::CliFolder other;
    test::writeFile(other.dir / "config.ini", test::readFile(dir / "config.ini"));
    ASSERT_EQ(run("config db --url " + url).status, 0);
    ASSERT_EQ(other.run("config db --url " + url).status, 0);
    // Sales of shops 3..8 and 5..10, then ratings (one transaction a run) of the new shops 11..16 and
    // 13..18: four in common each time, gathered by two programs at once.
    auto shops = [&](int from, int to) {
        std::string list;
        for (int i = from; i <= to; ++i)
            list += " --shop " + market.model().shops()[size_t(i)].webAddress();
        return list;
    };
    market.faults().add(demo::parseFaultRule("kind=delay&ms=10")); // both on the wire at once
    for (auto [gathering, first, second] :
         {std::tuple{" gather-sales --items 2", shops(3, 8), shops(5, 10)},
          std::tuple{" gather-ratings --to 60", shops(11, 16), shops(13, 18)}}) {
        const pid_t one =
            test::startCli("--data-dir " + dir.path().string() + gathering + first, dir / "one.txt");
        const pid_t two =
            test::startCli("--data-dir " + other.dir.path().string() + gathering + second, dir / "two.txt");
        int statusOne = -1, statusTwo = -1;
        waitpid(one, &statusOne, 0);
        waitpid(two, &statusTwo, 0);
        EXPECT_TRUE(WIFEXITED(statusOne) && WEXITSTATUS(statusOne) == 0) << test::readFile(dir / "one.txt");
        EXPECT_TRUE(WIFEXITED(statusTwo) && WEXITSTATUS(statusTwo) == 0) << test::readFile(dir / "two.txt");
    }

    db::TDM shared(db::Store::postgres(url));
    auto number = [&](const std::string& sql) {
        auto st = shared.cn1().prepare(sql);
        st.step();
        return st.integer(0);
    };
    EXPECT_EQ(number("select count(*) from dianbase"), 16);
    // Each program kept its own resume record, every shop of both marked.
    EXPECT_EQ(number("select count(distinct owner) from salesRun where done=1"), 2);
    EXPECT_EQ(number("select count(*) from salesRun where done=1"), 12);
    EXPECT_EQ(number("select count(*) from itemInfo"), 16);
    EXPECT_EQ(number("select count(*) from (select itemId,trade_id from saleInfo group by itemId,trade_id "
                     "having count(*)>1) twice"),
              0);
    EXPECT_GT(number("select count(*) from saleInfo"), 0);
    EXPECT_EQ(number("select count(*) from (select dian_id,trade_id from pjinfo group by dian_id,trade_id "
                     "having count(*)>1) twice"),
              0);
    EXPECT_GT(number("select count(*) from pjinfo"), 0);
}

TEST_F(GatherCommands, TheDataFileCopiedToAServerAndBackKeepsEveryRowAndTheServerGoesOnFromIt) {
    const auto& shops = market.model().shops();
    ASSERT_EQ(
        run("gather-sales --items 1 --shop " + shops[3].webAddress() + " --shop " + shops[4].webAddress())
            .status,
        0);
    ASSERT_EQ(run("gather-ratings --to 40 --shop " + shops[5].webAddress()).status, 0);
    test::PgServer server;
    const std::string url = server.url("copied");
    EXPECT_EQ(run("db copy --to postgresql://postgres@127.0.0.1:1/none").status, 1);
    auto copied = run("db copy --to " + url);
    ASSERT_EQ(copied.status, 0) << copied.out;
    EXPECT_NE(copied.out.find("正在复制 saleInfo："), std::string::npos) << copied.out;
    auto again = run("db copy --to " + url);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.out.find("目标数据库已有数据"), std::string::npos) << again.out;

    test::CliFolder back;
    ASSERT_EQ(back.run("db copy --from " + url).status, 0);
    db::TDM original(dir / "lmd_pin.db"), returned(back.dir / "lmd_pin.db");
    EXPECT_EQ(test::gatheredData(returned.cn1()), test::gatheredData(original.cn1()));
    EXPECT_EQ(back.count("select count(*) from pjinfo"), count("select count(*) from pjinfo"));

    // The server's ids go on after the copied ones.
    ASSERT_EQ(run("config db --url " + url).status, 0);
    ASSERT_EQ(run("gather-sales --items 1 --shop " + shops[6].webAddress()).status, 0);
    db::TDM onServer(db::Store::postgres(url));
    auto ids = onServer.cn1().prepare("select count(*), max(id) from dianbase");
    ids.step();
    EXPECT_EQ(ids.text(0) + "/" + ids.text(1), "4/4");
}
