// The gateway editor's icon sets on both engines, and their upload to a real FTP server: the
// checks before a store or delete, which files go (the default set by its name, only plain
// ".ico" files), and that a run with a failed file does not claim success.
#include <filesystem>
#include <fstream>
#include <memory>

#include "acd_editor_fixture.h"
#include "admin/directory/dir_structure.h"
#include "admin/queues/web_editor.h"
#include "ftp_server.h"
#include "platform/ui_loop.h"

namespace admin::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a program folder of its own in the temp directory, holding the default icons,
// and one editor with its icon set page on top. A test calls open() to load the editor, then
// either fills the page's fields and calls its methods, or puts sets into the graph with
// storedSet() to get past the page's checks. The FTP server starts only in tests that call
// connectTo(), and sentFiles() then reads what arrived straight from the server's folder.
class DirectoryIconSets : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        exec("INSERT INTO Default_Details (Security_Level, Answer_Delay, Wrapup_Time, Data_Answer_Delay, "
             "Min_Int_Device_Digit_Size, Max_Int_Device_Digit_Size, Default_BHDevice_Type, "
             "Default_BHDevice_Number) VALUES (1, 5000, 5000, 5000, 3, 4, 'RDEV', '7000')");
        // The process id and test name keep parallel runs apart. A parameterised test's name
        // contains a slash, so this is a nested path and create_directories has to build every
        // level.
        files_ =
            fs::temp_directory_path() / ("icons-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(files_);
        fs::create_directories(files_ / "Icons");
        // Each default icon's content names the file, so the upload test can tell a default icon
        // from a set's own by reading it back.
        for (const char* name : TDirectoryStructurePages::kDefaultIconFiles)
            write(files_ / "Icons" / name, std::string("default ") + name);
        context_.ProgramFolder = files_;
    }
    void TearDown() override {
        // The pages were built on *editor_, so they go first, and both are gone before the files
        // and the base fixture.
        pages_.reset();
        editor_.reset();
        fs::remove_all(files_);
        AcdEditorSite::TearDown();
    }
    static void write(const fs::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // when this returns. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Four icon files named after the set.
    std::vector<std::string> iconFiles(const std::string& set) {
        // The order is that of IconPaths and of the array in storedSet(): 0 available, 1
        // unavailable, 2 forwarded, 3 ringing. Set "green" gives "green-on.ico" holding "green
        // on". A second call with the same name rewrites the same files and returns the same
        // paths.
        std::vector<std::string> paths;
        for (const char* state : {"on", "off", "fwd", "ring"}) {
            const fs::path p = files_ / (set + "-" + state + ".ico");
            write(p, set + " " + state);
            paths.push_back(p.string());
        }
        return paths;
    }
    TDirectoryStructurePages& open() {
        // Pages go before the editor they refer to is replaced. A reference returned by an earlier
        // call is dead from here on, which is why tests name the second one `again`.
        pages_.reset();
        editor_ = std::make_unique<TCTGatewayEditor>(context_);
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        // Takes away the boxes of the load, so a test's next shown() holds only what its own steps
        // raised.
        shown();
        pages_ = std::make_unique<TDirectoryStructurePages>(*editor_);
        pages_->ShowIconSetsPage();
        return *pages_;
    }
    // A set put straight into the graph under the reference, as a database could hold it.
    TDirectoryIconSet* storedSet(const std::string& ref, const std::string& name,
                                 const std::vector<std::string>& paths) {
        auto set = std::make_unique<TDirectoryIconSet>();
        set->SetRef = ref;
        set->SetName = name;
        // Same order as iconFiles(), so paths[i] lands in the icon of its state.
        TDirectoryIcon* icons[4] = {&set->AvailableIcon, &set->UnavailableIcon, &set->ForwardedIcon,
                                    &set->RingingIcon};
        for (int i = 0; i < 4; ++i) {
            icons[i]->FilePath = paths[static_cast<size_t>(i)];
            icons[i]->FileName = fs::path(paths[static_cast<size_t>(i)]).filename().string();
        }
        return editor_->Graph()->DirectoryDetails.IconSets.Add(ref, std::move(set));
    }
    // Returns void because ASSERT_TRUE can only be used in a void function. The port is read after
    // the start, from the running server.
    void connectTo(TDirectoryStructurePages& p) {
        std::string error;
        ASSERT_TRUE(ftp_.start(&error, {"VelWebDir/Icons"})) << error;
        p.WebServer = "127.0.0.1";
        p.UserName = FtpServer::kUser;
        p.Password = FtpServer::kPassword;
        p.FtpPort = ftp_.port();
    }
    std::vector<std::string> sentFiles() const {
        std::vector<std::string> names;
        // directory_iterator throws when the folder is missing, so a test that removes it must
        // create it again before calling this.
        for (const auto& e : fs::directory_iterator(fs::path(ftp_.root()) / "VelWebDir" / "Icons"))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting makes the printed list the same from run to run.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path files_;
    FtpServer ftp_;
    std::unique_ptr<TCTGatewayEditor> editor_;
    std::unique_ptr<TDirectoryStructurePages> pages_;
};

TEST_P(DirectoryIconSets, ASetIsCheckedStoredAndKeptWhileAContactUsesIt) {
    TDirectoryStructurePages& p = open();
    std::vector<std::string> paths = iconFiles("blue");
    // Only index 2 is bad, so the refusal must name the forward icon and focus its edit, not
    // merely report that some icon is wrong.
    paths[2] = (files_ / "nosuch.ico").string();
    p.NewIconSet();
    p.IconSetName = "Blue";
    for (int i = 0; i < 4; ++i)
        p.IconPaths[i] = paths[static_cast<size_t>(i)];
    EXPECT_FALSE(p.UpdateIconSet());
    EXPECT_EQ(shown(), std::vector<std::string>{"Please specify valid Forward Icon."});
    EXPECT_EQ(p.FocusControl, "DirectoryIconForwardEdit");
    // Still new: the set goes in once its files are there.
    p.IconPaths[2] = iconFiles("blue")[2];
    ASSERT_TRUE(p.UpdateIconSet()) << ::testing::PrintToString(shown());
    TDirectoryIconSet* blue = p.ShownIconSet();
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->ForwardedIcon.FileName, "blue-fwd.ico");
    ASSERT_TRUE(p.NewIconSet());
    // The leading blank and the capitals must not make the name different from "Blue". The paths
    // below all point to a file that exists, so the name alone can cause the refusal.
    p.IconSetName = " BLUE";
    for (int i = 0; i < 4; ++i)
        p.IconPaths[i] = blue->AvailableIcon.FilePath;
    EXPECT_FALSE(p.UpdateIconSet());
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Icon Set of this name already exists\rPlease enter a unique Icon Set Name."});

    // A contact naming the set through its CONTACT_ICON_SET_REF item keeps it.
    TQDXStaticDetails& g = *editor_->Graph();
    // The property a database the scripts make holds.
    const TQDXContactProperties* property = g.ContactProperties.FindByName("CONTACT_ICON_SET_REF");
    ASSERT_NE(property, nullptr);
    auto contact = std::make_unique<TContactDetails>();
    contact->ContactRef = "CON000901";
    contact->ContactType = "INTNL";
    auto item = std::make_unique<TQDXContactItems>();
    item->ContactRef = "CON000901";
    item->PropertyRef = property->PropertyRef;
    // The blank before the reference is deliberate: the delete check must still recognise the set.
    item->PropertyData = " " + blue->SetRef;
    contact->Items.Add(std::move(item));
    g.InternalContacts.AddContact(std::move(contact));
    p.ShowIconSetsPage();
    ASSERT_TRUE(p.SelectIconSetRow(p.IconSetRows.RowOf(blue)));
    EXPECT_FALSE(p.DeleteIconSet());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"A contact is associated with this Icon Set and cannot be deleted."});

    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    shown();
    // A new editor reads the set back from the database, so `p`, `g` and `blue` must not be used
    // after this line.
    TDirectoryStructurePages& again = open();
    const TDirectoryIconSet* reread = editor_->Graph()->DirectoryDetails.IconSets.FindIconSetByName("Blue");
    ASSERT_NE(reread, nullptr);
    ASSERT_TRUE(again.SelectIconSetRow(again.IconSetRows.RowOf(reread)));
    EXPECT_EQ(again.IconSetName, "Blue");
    EXPECT_EQ(again.IconPaths[3], (files_ / "blue-ring.ico").string());
}

TEST_P(DirectoryIconSets, TheUploadSendsEveryPlainIconFileAndClaimsSuccessOnlyWhenAllWent) {
    TDirectoryStructurePages& p = open();
    // A normal set sorting before the default one sends its own icons.
    storedSet("ICS000001", "Green", iconFiles("green"));
    // The default set sits between two normal ones, so its position cannot give it away. Its own
    // paths lead to the "stale" files, which must be neither previewed nor sent: the program
    // folder's icons stand in for them.
    TDirectoryIconSet* def = storedSet("ICS000005", "Default Icon Set", iconFiles("stale"));
    storedSet("ICS000009", "Red", iconFiles("red"));
    p.ShowIconSetsPage();
    ASSERT_TRUE(p.SelectIconSetRow(p.IconSetRows.RowOf(def)));
    EXPECT_FALSE(p.IconSetDeletable());
    EXPECT_EQ(p.PreviewFiles()[0], (files_ / "Icons" / "AvailableIcon.ico").string());
    connectTo(p);
    // The loop is served while the files go: a task posted at the first file runs before the
    // last is done, and the progress counts the files.
    platform::ui::QtLoop loop;
    std::vector<std::string> progress;
    bool served = false;
    int servedAt = -1;
    p.OnUploadProgress = [&](const std::string& caption, int done, int total) {
        progress.push_back(caption + " " + std::to_string(done) + "/" + std::to_string(total));
        // The task is posted at "Uploading" 0 and can set `served` only when the loop runs. The
        // check below therefore still sees false in this call and true in the next, giving
        // servedAt 1. A task run inside post() would give 0, and an unserved loop would leave -1.
        if (caption == "Uploading Icons...." && done == 0)
            loop.post([&] { served = true; });
        if (served && servedAt < 0)
            servedAt = done;
    };
    EXPECT_TRUE(p.UploadIcons());
    // The callback holds references to this test's locals and would go on counting in the second
    // upload.
    p.OnUploadProgress = nullptr;
    EXPECT_TRUE(served);
    EXPECT_EQ(servedAt, 1);
    const std::string files = std::to_string(p.IconFilesToSend(nullptr).size());
    // With 12 files there are 14 calls: one for "Connecting....", then "Uploading Icons...." from
    // 0 to 12, which is 13.
    EXPECT_EQ(progress.size(), p.IconFilesToSend(nullptr).size() + 2) << ::testing::PrintToString(progress);
    EXPECT_EQ(progress.front(), "Connecting.... 0/" + files);
    EXPECT_EQ(progress.back(), "Uploading Icons.... " + files + "/" + files);
    EXPECT_EQ(shown(), std::vector<std::string>{kUploadDoneMessage});
    const std::vector<std::string> sent = sentFiles();
    // Four green, four default and four red icons; the four stale ones are not among them.
    EXPECT_EQ(sent.size(), 12u) << ::testing::PrintToString(sent);
    EXPECT_EQ(ftp_.read("VelWebDir/Icons/green-on.ico"), "green on");
    EXPECT_EQ(ftp_.read("VelWebDir/Icons/ForwardIcon.ico"), "default ForwardIcon.ico");
    EXPECT_EQ(ftp_.read("VelWebDir/Icons/stale-on.ico"), "");

    // A missing file, a non-icon file and a name reaching out of the folder are reported; the
    // rest still go, and the run does not claim success.
    TDirectoryIconSet* red = editor_->Graph()->DirectoryDetails.IconSets.ByKey("ICS000009");
    // Three of Red's four icons are spoiled, each in its own way: file gone, wrong extension, and
    // a name with a folder step over a path that is still good. Only "red-ring.ico" can go.
    fs::remove(red->AvailableIcon.FilePath);
    write(files_ / "secret.txt", "not an icon");
    red->UnavailableIcon.FilePath = (files_ / "secret.txt").string();
    red->UnavailableIcon.FileName = "secret.txt";
    red->ForwardedIcon.FileName = "../escaped.ico";
    // Empties the server's folder, so the count below belongs to the second run alone.
    fs::remove_all(fs::path(ftp_.root()) / "VelWebDir" / "Icons");
    fs::create_directories(fs::path(ftp_.root()) / "VelWebDir" / "Icons");
    EXPECT_FALSE(p.UploadIcons());
    const std::vector<std::string> boxes = shown();
    // One box for each of the three refused files, then the closing list.
    ASSERT_EQ(boxes.size(), 4u) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("red-on.ico"), std::string::npos);
    EXPECT_NE(boxes[1].find("secret.txt"), std::string::npos);
    EXPECT_NE(boxes[2].find("../escaped.ico"), std::string::npos);
    // rfind with position 0 tests that the text begins with this.
    EXPECT_EQ(boxes[3].rfind("These icon files were not uploaded:", 0), 0u);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(kUploadDoneMessage)), 0);
    // Four green, four default and the one good red icon.
    EXPECT_EQ(sentFiles().size(), 9u);
    // From VelWebDir/Icons the ".." would have put the file here, one level up.
    EXPECT_FALSE(fs::exists(fs::path(ftp_.root()) / "VelWebDir" / "escaped.ico"));

    // No user name: nothing is sent.
    p.UserName = " ";
    EXPECT_FALSE(p.UploadIcons());
    EXPECT_EQ(shown(), std::vector<std::string>{kUploadSettingsMessage});
}

INSTANTIATE_TEST_SUITE_P(Engines, DirectoryIconSets, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
