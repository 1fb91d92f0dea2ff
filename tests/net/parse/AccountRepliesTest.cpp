// The account replies: what each kind stores from a good answer, an error answer, the offline
// document of the REST client, "Failed" and broken bodies, and which log gets a line for what.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "tests/support/TestEngine.h"

namespace {

using nlohmann::json;
using platform::ConsoleCapture;
using platform::LogLevel;
using platform::Prefs;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;

// One document serves several kinds: login takes error 6 from it, the upgrade takes the message
// "No internet connection", and the sign-up log echoes its "<?xml" start.
const std::string kOfflineDocument(NetworkManager::OfflineDocument);

// The two earlier ids differ from each other and from the ids in the login replies, so an id
// stored in the wrong place or kept by mistake shows.
constexpr int kEarlierMember = 5;
constexpr int kEarlierGuest = 3;
// Neither 0 nor 1, so "untouched" shows.
constexpr int kEarlierApproval = 7;
// Three different colour channels, so a swapped channel in the written PNG shows up as a different
// pixel.
constexpr platform::Rgba kPixel{200, 30, 40, 255};

// The answer depends on the language set at the moment of the call. The table therefore calls this
// only inside its lambdas, which run once the case's engine and language are in place.
std::string Text(std::string_view key) {
  return platform::Localization::Get(key);
}

// The file name is the bare member id without an extension, so member 5 has the file "5" in the
// data directory. The path is worked out on each call because that directory belongs to the
// running test.
std::filesystem::path PictureFile(int memberId) {
  return platform::Paths::PersistentData() / std::to_string(memberId);
}

// What was there before each reply, so a case can tell "kept" from "replaced".
void StoreEarlierState() {
  // Starts as true because a failed login has to turn it off; a false here would hide a parser
  // that leaves the flag alone.
  UserPrefs::LoggedIn = true;
  UserPrefs::LogInApproved = kEarlierApproval;
  // This must not leave a "MemberId" key in Prefs: the failed-login cases expect none afterwards.
  UserPrefs::SetMemberId(kEarlierMember);
  UserPrefs::MemberInfo.Id = kEarlierMember;
  UserPrefs::GuestUserId = kEarlierGuest;
  // No reply in the table carries 42, so finding it afterwards proves the error was kept, not
  // rebuilt.
  UserPrefs::Error = ErrorBO{42, "earlier"};
  // A successful sign-up with an id and a message, so a case expecting false, 0 and "" proves that
  // all three were replaced.
  UserPrefs::SignUp = SignUpBO{true, "earlier", 9};
  FbBO profile;
  profile.Id = 1;
  profile.FirstName = "Earlier";
  UserPrefs::facebook = profile;
  // The id 9 has to vanish even when a reply names no member: EmailCheckStartsFresh expects 0, so
  // the parser may not fill in the old record.
  UserPrefs::EmailExist = ExistEmailBO{9, true};
  UserPrefs::AssocFB = AssociateFbBO{"earlier"};
  // Cases that expect true from their reply set this to false in their before step;
  // UpgradeAnswerWithoutAnErrorLeavesTheFlag relies on the true stored here.
  UserPrefs::isSuccess = true;
  UserPrefs::MemberInfo.MemberImage = "https://img.example/old.png";
  // The one set pixel lies off the diagonal, so a transposed or flipped picture fails the check on
  // the file.
  auto picture = std::make_shared<platform::Image>(2, 2);
  picture->SetPixel(1, 0, kPixel);
  UserPrefs::MemberInfo.profileTexture = picture;
}

// Filled by position, and the last three fields are all ints, so swapped values would still
// compile. The approval is a number, not a flag: the replies leave 1 or 0, and 7 means nobody
// wrote it.
struct Session {
  bool loggedIn;
  int approved;
  int memberId;
  int guestId;
};

// The member id is kept in two places, behind MemberId() and in MemberInfo.Id, and a login has to
// move both together.
void ExpectSession(const Session& s) {
  EXPECT_EQ(UserPrefs::LoggedIn, s.loggedIn);
  EXPECT_EQ(UserPrefs::LogInApproved, s.approved);
  EXPECT_EQ(UserPrefs::MemberId(), s.memberId);
  EXPECT_EQ(UserPrefs::MemberInfo.Id, s.memberId);
  EXPECT_EQ(UserPrefs::GuestUserId, s.guestId);
}

// Untouched except for the login flag, which a failed login clears; that is why the flag is passed
// in. The Prefs check makes sure a refused login leaves no id behind for later.
void ExpectUntouchedSession(bool loggedIn) {
  ExpectSession({loggedIn, kEarlierApproval, kEarlierMember, kEarlierGuest});
  EXPECT_FALSE(Prefs::HasKey("MemberId"));
}

// The ASSERT guards the dereferences below it. It leaves only this helper, so the calling case
// still goes on with its other checks.
void ExpectError(int number, const std::string& message) {
  ASSERT_TRUE(UserPrefs::Error);
  EXPECT_EQ(UserPrefs::Error->ErrorNo, number);
  EXPECT_EQ(UserPrefs::Error->ErrorMessage, message);
}

void ExpectEarlierError() {
  ExpectError(42, "earlier");
}

// The order here is success, id, message, while SignUpBO is filled as success, message, id.
void ExpectSignUp(bool success, int id, const std::string& message) {
  ASSERT_TRUE(UserPrefs::SignUp);
  EXPECT_EQ(UserPrefs::SignUp->Success, success);
  EXPECT_EQ(UserPrefs::SignUp->Id, id);
  EXPECT_EQ(UserPrefs::SignUp->ErrorMessage, message);
}

// The gender match is exact: "female" gives 1, while "Female" gives 0, the same value as a profile
// that names no gender.
void ExpectFacebook(long id, const std::string& first, const std::string& last, const std::string& email,
                    int gender) {
  ASSERT_TRUE(UserPrefs::facebook);
  EXPECT_EQ(UserPrefs::facebook->Id, id);
  EXPECT_EQ(UserPrefs::facebook->FirstName, first);
  EXPECT_EQ(UserPrefs::facebook->LastName, last);
  EXPECT_EQ(UserPrefs::facebook->Email, email);
  EXPECT_EQ(UserPrefs::facebook->gender, gender);
}

void ExpectEmailCheck(int id, bool exists) {
  EXPECT_EQ(UserPrefs::EmailExist.Id, id);
  EXPECT_EQ(UserPrefs::EmailExist.isEmailExist, exists);
}

void ExpectLink(const std::string& response) {
  ASSERT_TRUE(UserPrefs::AssocFB);
  EXPECT_EQ(UserPrefs::AssocFB->response, response);
}

// Compares the whole queue in order without taking anything out of it, so a second or unexpected
// banner fails as well as a missing one.
void ExpectBanners(const std::vector<std::string>& banners) {
  EXPECT_EQ(std::vector<std::string>(UserPrefs::TopHoverNotification.begin(),
                                     UserPrefs::TopHoverNotification.end()),
            banners);
}

// The earlier picture, now as the member's file on disk.
void ExpectPictureFile(int memberId) {
  // Reads the file back instead of trusting the upload's banner.
  // AcceptedPictureIsAnnouncedAddressedAndWrittenAnew first puts the text "old" there, which would
  // not decode, so passing means the file was replaced.
  const auto bytes = platform::Files::ReadBytes(PictureFile(memberId));
  ASSERT_TRUE(bytes);
  // The view only points into bytes and copies nothing, so bytes has to stay alive until the
  // decoding is done.
  const auto decoded = platform::Image::DecodePng(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  ASSERT_TRUE(decoded) << "the file is a PNG";
  EXPECT_EQ(decoded->width(), 2);
  // PNG is lossless, so the pixel can be compared exactly.
  EXPECT_EQ(decoded->Pixel(1, 0), kPixel);
}

// Stands for the member's picture file in an expected line: the data directory is the test's own.
constexpr char kPicturePath[] = "{picture}";
// Stops at "errmsg:" because the reason that follows is not checked; a missing picture and a
// blocked path share this fragment.
constexpr char kSaveFailure[] = "Error when trying to save profile picture: {picture} errmsg:";

// Replaces the first placeholder only and returns a fragment without one, such as "Exception : ",
// unchanged. The length comes from a string_view, which counts the 9 characters of "{picture}";
// sizeof would add the closing null and cut one character too many.
std::string WithPicturePath(std::string fragment) {
  if (const std::size_t at = fragment.find(kPicturePath); at != std::string::npos) {
    fragment.replace(at, std::string_view(kPicturePath).size(), PictureFile(kEarlierMember).string());
  }
  return fragment;
}

// One row of the table, filled by position: a row that needs a late field writes {} for the ones
// it skips, so {}, {}, {}, true means no log lines, no console errors, no extra setup, and a
// throw.
struct Case {
  const char* name;
  Kind kind;
  std::string reply;
  // What the store holds afterwards.
  std::function<void()> stored;
  // The lines the in-app log gains, each by a fragment, in order; none when empty.
  std::vector<std::string> inAppLog = {};
  // Fragments of console error lines; none expected when empty.
  std::vector<std::string> consoleErrors = {};
  // Runs after the earlier state is stored.
  std::function<void()> before = {};
  // The reply ends its request (a failure the parser passes on).
  bool throws = false;
};

// Built once, on the first call, before the test has made an engine. Anything that needs the
// language or the data directory must therefore stay inside a lambda and not be computed while the
// table is built.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Login.
      {"LoginWithAMemberIdSignsTheMemberInAndStoresTheId", Kind::LOGIN_DATA,
       R"({"MemberId":812,"Token":"t"})",
       [] {
         // The guest id stays at 3 because isGuest is not set here; the next case sets it and
         // expects both ids to change.
         ExpectSession({true, 1, 812, kEarlierGuest});
         EXPECT_EQ(Prefs::GetInt("MemberId"), 812);
         // A good login does not clear an older error.
         ExpectEarlierError();
       }},
      {"GuestLoginAlsoMakesTheIdTheGuestId",
       Kind::LOGIN_DATA,
       R"({"MemberId":"813"})",
       [] {
         // The id arrives as the text "813" and is accepted just like a JSON number.
         ExpectSession({true, 1, 813, 813});
         EXPECT_EQ(Prefs::GetInt("MemberId"), 813);
         EXPECT_EQ(Prefs::GetInt("GuestUserId"), 813);
       },
       {},
       {},
       [] { UserPrefs::isGuest = true; }},
      {"OfflineLoginIsErrorSix",
       Kind::LOGIN_DATA,
       kOfflineDocument,
       [] {
         ExpectUntouchedSession(false);
         // Login keeps only the number of the error. The message of the document, which the
         // upgrade does show, is left out.
         ExpectError(6, "");
       },
       {"++++---- Error on login!"}},
      {"LoginErrorTakesItsTextErrorCode",
       Kind::LOGIN_DATA,
       R"({"Error":{"ErrorCode":"3","Message":"Wrong password"}})",
       [] {
         ExpectUntouchedSession(false);
         ExpectError(3, "");
       },
       {"++++---- Error on login!"}},
      {"LoginErrorCodeAsAJsonNumberIsNoNumber",
       Kind::LOGIN_DATA,
       R"({"Error":{"ErrorCode":3}})",
       [] {
         // A JSON number counts as 0 and raises nothing, so only the one log line follows. The
         // text "x" in the next case also ends as 0 but adds an "Exception : " line.
         ExpectUntouchedSession(false);
         ExpectError(0, "");
       },
       {"++++---- Error on login!"}},
      {"LoginErrorCodeThatIsNoNumberIsLogged",
       Kind::LOGIN_DATA,
       R"({"Error":{"ErrorCode":"x"}})",
       [] {
         ExpectUntouchedSession(false);
         ExpectError(0, "");
       },
       {"++++---- Error on login!", "Exception : "}},
      {"LoginErrorThatIsNoObjectKeepsTheEarlierError",
       Kind::LOGIN_DATA,
       R"({"Error":"boom"})",
       [] {
         // The failure comes before a new error is stored, so 42 survives. With the code "x" the
         // new error is already in place and reads 0.
         ExpectUntouchedSession(false);
         ExpectEarlierError();
       },
       {"++++---- Error on login!", "Exception : "}},
      {"LoginAnswerWithoutAMemberIdIsAFailedLogin", Kind::LOGIN_DATA, R"({"Token":"t"})",
       [] {
         // The error is replaced by an empty one, yet nothing is logged: a row without log lines
         // requires the log not to grow.
         ExpectUntouchedSession(false);
         ExpectError(0, "");
       }},
      {"LoginAnswerWithMemberIdZeroIsAFailedLogin", Kind::LOGIN_DATA, R"({"MemberId":0})",
       [] {
         ExpectUntouchedSession(false);
         ExpectError(0, "");
       }},
      {"LoginMemberIdThatIsNoNumberIsLoggedAndNoLogin",
       Kind::LOGIN_DATA,
       R"({"MemberId":"abc"})",
       [] {
         // Unlike a missing id or an id of 0, an unreadable one leaves the earlier error in place
         // and is reported in the log.
         ExpectUntouchedSession(false);
         ExpectEarlierError();
       },
       {"Exception : "}},
      {"FailedLoginRequestIsNoLogin", Kind::LOGIN_DATA, "Failed",
       [] {
         ExpectUntouchedSession(false);
         ExpectEarlierError();
       }},
      {"EmptyLoginReplyIsNoLogin", Kind::LOGIN_DATA, "",
       [] {
         ExpectUntouchedSession(false);
         ExpectEarlierError();
       }},

      // Sign-up.
      {"SignUpAnsweredByThePlainIdCreatesTheMember",
       Kind::SIGN_UP,
       " 901\r\n",
       [] {
         // The blanks and the line end around the id are ignored, but the log echoes the reply as
         // it came: the two spaces in the expected line are the prefix's own and the reply's
         // leading one.
         ExpectSignUp(true, 901, "");
         EXPECT_EQ(UserPrefs::LogInApproved, 1);
       },
       {"SignUpDataResponse :  901"}},
      {"SignUpAnsweredByAnObjectWithAnIdCreatesTheMember",
       Kind::SIGN_UP,
       R"({"Id":902})",
       [] {
         ExpectSignUp(true, 902, "");
         EXPECT_EQ(UserPrefs::LogInApproved, 1);
       },
       {"SignUpDataResponse : {\"Id\":902}"}},
      {"FailedSignUpIsUnsuccessful",
       Kind::SIGN_UP,
       "Failed",
       [] {
         // The sign-up record is reset, but the approval stays at 7. Only an error object sets it
         // to 0, as the offline case shows.
         ExpectSignUp(false, 0, "");
         EXPECT_EQ(UserPrefs::LogInApproved, kEarlierApproval);
       },
       {"SignUpDataResponse : Failed"}},
      {"SignUpPlainIdZeroIsNoNewMember",
       Kind::SIGN_UP,
       "0",
       [] {
         ExpectSignUp(false, 0, "");
         EXPECT_EQ(UserPrefs::LogInApproved, kEarlierApproval);
       },
       {"SignUpDataResponse : 0"}},
      {"SignUpObjectIdBelowZeroIsNoNewMember",
       Kind::SIGN_UP,
       R"({"Id":-4})",
       [] {
         // The refused id is stored as 0, not as -4.
         ExpectSignUp(false, 0, "");
         EXPECT_EQ(UserPrefs::LogInApproved, kEarlierApproval);
       },
       {"SignUpDataResponse : "}},
      {"OfflineSignUpShowsTheDefaultError",
       Kind::SIGN_UP,
       kOfflineDocument,
       [] {
         ExpectSignUp(false, 0, Text("SIGNUP_DEFAULT_ERROR"));
         EXPECT_EQ(UserPrefs::LogInApproved, 0);
       },
       {"SignUpDataResponse : <?xml"}},
      {"SignUpErrorOutsideTheTableShowsTheServersMessage",
       Kind::SIGN_UP,
       R"({"Error":{"ErrorCode":"12","Message":"Try later"}})",
       [] {
         // Code 12 lies beyond the codes 1 to 11 that have their own texts, so the server's "Try
         // later" is shown.
         ExpectSignUp(false, 0, "Try later");
         EXPECT_EQ(UserPrefs::LogInApproved, 0);
       },
       {"SignUpDataResponse : "}},
      {"SignUpErrorZeroWithoutAMessageStaysEmpty",
       Kind::SIGN_UP,
       R"({"Error":{"ErrorCode":"0"}})",
       [] { ExpectSignUp(false, 0, ""); },
       {"SignUpDataResponse : "}},
      {"SignUpErrorWithAnIdStillCreatesTheMember",
       Kind::SIGN_UP,
       R"({"Error":{"ErrorCode":"8"},"Id":"903"})",
       [] {
         // The error and the id are both honoured: code 8 supplies the text, and the id still
         // makes the sign-up a success and ends with approval 1 instead of the error's 0.
         ExpectSignUp(true, 903, Text("SIGNUP_EMAIL_ALREADY_EXISTS"));
         EXPECT_EQ(UserPrefs::LogInApproved, 1);
       },
       {"SignUpDataResponse : "}},
      {"SignUpErrorCodeAsAJsonNumberGoesToTheConsole",
       Kind::SIGN_UP,
       R"({"Error":{"ErrorCode":8},"Id":904})",
       [] {
         // The numeric code stops the parsing after the approval was set to 0 and before the id is
         // read, so 904 is never stored. Login accepts the same kind of code as 0.
         ExpectSignUp(false, 0, "");
         EXPECT_EQ(UserPrefs::LogInApproved, 0);
       },
       {"SignUpDataResponse : "},
       {"Exception : "}},
      {"SignUpErrorWithoutACodeGoesToTheConsole",
       Kind::SIGN_UP,
       R"({"Error":{"Message":"x"}})",
       [] { ExpectSignUp(false, 0, ""); },
       {"SignUpDataResponse : "},
       {"Exception : "}},

      // Password reset.
      {"PasswordResetReplacesTheError", Kind::FORGOT_PASSWORD, R"({"Status":1,"Message":"PIN sent"})",
       [] { ExpectError(1, "PIN sent"); }},
      {"PasswordResetWithoutAStatusIsNoVerdict", Kind::FORGOT_PASSWORD, R"({"Message":"Server error"})",
       ExpectEarlierError},
      {"PasswordResetEmptyObjectIsNoVerdict", Kind::FORGOT_PASSWORD, "{}", ExpectEarlierError},
      {"PasswordResetStatusZeroIsSuccessWithoutAMessage", Kind::FORGOT_PASSWORD, R"({"Status":0})",
       [] { ExpectError(0, ""); }},
      {"OfflinePasswordResetKeepsTheError", Kind::FORGOT_PASSWORD, kOfflineDocument, ExpectEarlierError},
      {"FailedPasswordResetKeepsTheError", Kind::FORGOT_PASSWORD, "Failed", ExpectEarlierError},
      {"PasswordResetStatusBeyondAnIntIsLogged",
       Kind::FORGOT_PASSWORD,
       R"({"Status":99999999999})",
       ExpectEarlierError,
       {"Exception : "}},
      {"PasswordResetStatusThatIsNoNumberEndsTheRequest",
       Kind::FORGOT_PASSWORD,
       R"({"Status":"soon"})",
       ExpectEarlierError,
       {},
       {},
       {},
       true},

      // Password change.
      {"PasswordChangeMinusTwoIsAMismatch", Kind::CHANGE_PASSWORD, R"({"Status":-2,"Message":"x"})",
       [] { ExpectError(-2, Text("CHANGE_PASSWORD_NOT_MATCH")); }},
      {"PasswordChangeZeroIsDone", Kind::CHANGE_PASSWORD, R"({"Status":0})",
       [] { ExpectError(0, Text("CHANGE_PASSWORD_OK")); }},
      {"PasswordChangeOtherStatusKeepsTheMessage", Kind::CHANGE_PASSWORD, R"({"Status":5})",
       [] { ExpectError(5, "earlier"); }},
      {"PasswordChangeWithoutAnErrorMakesOne",
       Kind::CHANGE_PASSWORD,
       R"({"Status":5})",
       [] { ExpectError(5, ""); },
       {},
       {},
       [] { UserPrefs::Error.reset(); }},
      {"FailedPasswordChangeGoesToTheConsole",
       Kind::CHANGE_PASSWORD,
       "Failed",
       ExpectEarlierError,
       {},
       {"Exception : "}},
      {"EmptyPasswordChangeReplyChangesNothing", Kind::CHANGE_PASSWORD, "", ExpectEarlierError},

      // Picture upload.
      {"AcceptedPictureIsAnnouncedAddressedAndWrittenAnew",
       Kind::UPLOAD_PHOTO,
       R"({"Status":0,"Message":"","Data":"https://img.example/new.png"})",
       [] {
         // Covers the banner, the new address and the file, since each could succeed without the
         // others.
         ExpectBanners({Text("TXT_IMAGE_UPLOAD_SUCCESS")});
         EXPECT_EQ(UserPrefs::MemberInfo.MemberImage, "https://img.example/new.png");
         ExpectPictureFile(kEarlierMember);
       },
       {},
       {},
       [] { ASSERT_TRUE(platform::Files::Write(PictureFile(kEarlierMember), std::string("old"))); }},
      {"RefusedPictureIsAnnouncedAndDropped", Kind::UPLOAD_PHOTO, R"({"Status":3,"Data":"ignored"})",
       [] {
         ExpectBanners({Text("TXT_IMAGE_UPLOAD_FAILURE")});
         // The refused reply carries a Data value too, and it must not become the address.
         EXPECT_EQ(UserPrefs::MemberInfo.MemberImage, "https://img.example/old.png");
         EXPECT_FALSE(UserPrefs::MemberInfo.profileTexture);
         EXPECT_FALSE(platform::Files::Exists(PictureFile(kEarlierMember)));
       }},
      {"AcceptedUploadWithoutAPictureToSaveStillCounts",
       Kind::UPLOAD_PHOTO,
       R"({"Status":"0","Data":"https://img.example/new.png"})",
       [] {
         // The status is the text "0" here and counts as accepted just like the number.
         ExpectBanners({Text("TXT_IMAGE_UPLOAD_SUCCESS")});
         EXPECT_EQ(UserPrefs::MemberInfo.MemberImage, "https://img.example/new.png");
         // The old file is removed even though no new one can take its place, so a stale picture
         // cannot outlive the upload.
         EXPECT_FALSE(platform::Files::Exists(PictureFile(kEarlierMember))) << "the old file is gone";
       },
       {},
       {kSaveFailure},
       [] {
         UserPrefs::MemberInfo.profileTexture.reset();
         ASSERT_TRUE(platform::Files::Write(PictureFile(kEarlierMember), std::string("old")));
       }},
      {"AcceptedUploadWhoseFileCannotBeWrittenStillCounts",
       Kind::UPLOAD_PHOTO,
       R"({"Status":0,"Data":"https://img.example/new.png"})",
       [] {
         // The failed write is reported on the console only; the server has the picture, so the
         // banner and the new address still apply.
         ExpectBanners({Text("TXT_IMAGE_UPLOAD_SUCCESS")});
         EXPECT_EQ(UserPrefs::MemberInfo.MemberImage, "https://img.example/new.png");
       },
       {},
       {kSaveFailure},
       [] {
         // A directory that is not empty stands where the file goes.
         ASSERT_TRUE(platform::Files::MakeDirectory(PictureFile(kEarlierMember) / "inside"));
       }},
      {"FailedUploadEndsTheRequestWithoutABanner",
       Kind::UPLOAD_PHOTO,
       "Failed",
       [] {
         ExpectBanners({});
         // A failed request keeps the picture in memory, whereas a refused upload drops it.
         EXPECT_TRUE(UserPrefs::MemberInfo.profileTexture);
         EXPECT_EQ(UserPrefs::MemberInfo.MemberImage, "https://img.example/old.png");
       },
       {},
       {},
       {},
       true},

      // Facebook profile.
      {"FacebookProfileIsStoredWithTheFirstNameWinning", Kind::FACEBOOK_VERIFY,
       R"({"id":"1234567890123","name":"Lina Haddad","email":"lina@example.com","first_name":"Lina",)"
       R"("last_name":"Haddad","gender":"female"})",
       [] { ExpectFacebook(1234567890123L, "Lina", "Haddad", "lina@example.com", 1); }},
      {"FacebookProfileWithOnlyANameAndACapitalFemale", Kind::FACEBOOK_VERIFY,
       R"({"name":"Lina Haddad","gender":"Female"})", [] { ExpectFacebook(0, "Lina Haddad", "", "", 0); }},
      {"FailedFacebookProfileKeepsTheEarlierOne", Kind::FACEBOOK_VERIFY, "Failed",
       [] { ExpectFacebook(1, "Earlier", "", "", 0); }},
      {"FacebookIdThatIsNoNumberEndsTheRequest",
       Kind::FACEBOOK_VERIFY,
       R"({"id":"me","name":"Lina"})",
       [] { ExpectFacebook(0, "", "", "", 0); },
       {},
       {},
       {},
       true},

      // Removing a friend and disconnecting Facebook.
      {"EmptySuccessReplyIsASuccess",
       Kind::SUCCESS,
       "",
       [] { EXPECT_TRUE(UserPrefs::isSuccess); },
       {},
       {},
       [] { UserPrefs::isSuccess = false; }},
      {"FailedSuccessReplyIsNoSuccess", Kind::SUCCESS, "Failed", [] { EXPECT_FALSE(UserPrefs::isSuccess); }},
      {"SuccessReplyWithABodyIsNoSuccess", Kind::SUCCESS, R"({"Message":"busy"})",
       [] { EXPECT_FALSE(UserPrefs::isSuccess); }},

      // E-mail check.
      {"EmailCheckIsStored", Kind::EMAIL_EXIST, R"({"MemberId":44,"IsExistEmail":"True"})",
       [] { ExpectEmailCheck(44, true); }},
      {"EmailCheckStartsFresh", Kind::EMAIL_EXIST, R"({"IsExistEmail":false})",
       [] { ExpectEmailCheck(0, false); }},
      {"FailedEmailCheckKeepsTheEarlierOne", Kind::EMAIL_EXIST, "Failed", [] { ExpectEmailCheck(9, true); }},
      {"EmailCheckFlagThatIsNoFlagEndsTheRequest",
       Kind::EMAIL_EXIST,
       R"({"MemberId":44,"IsExistEmail":"maybe"})",
       [] { ExpectEmailCheck(44, false); },
       {},
       {},
       {},
       true},

      // Facebook link.
      {"FacebookLinkTakesTheStringsWord", Kind::ASSOCIATE_FBID_WITH_MEMBER, "\"Success\"",
       [] { ExpectLink("Success"); }},
      {"FacebookLinkStripsEveryOuterQuote", Kind::ASSOCIATE_FBID_WITH_MEMBER,
       "\"\"This fb ID exists for another member\"\"",
       [] { ExpectLink("This fb ID exists for another member"); }},
      {"FailedFacebookLinkStaysFailed", Kind::ASSOCIATE_FBID_WITH_MEMBER, "Failed",
       [] { ExpectLink("Failed"); }},
      {"EmptyFacebookLinkIsEmpty", Kind::ASSOCIATE_FBID_WITH_MEMBER, "", [] { ExpectLink(""); }},

      // Account upgrade.
      {"EmptyUpgradeReplyIsASuccess",
       Kind::UPGRADE_USER,
       "",
       [] {
         EXPECT_TRUE(UserPrefs::isSuccess);
         // An empty reply leaves the error alone, while the other upgrade replies below replace
         // it, even "Failed".
         ExpectEarlierError();
       },
       {},
       {},
       [] { UserPrefs::isSuccess = false; }},
      {"UpgradeErrorIsNoSuccessWithItsMessage", Kind::UPGRADE_USER,
       R"({"Error":{"ErrorCode":"4","Message":"Already upgraded"}})",
       [] {
         EXPECT_FALSE(UserPrefs::isSuccess);
         // The upgrade takes the message but not the code: "4" is in the reply and the number
         // stays 0. Login does the opposite.
         ExpectError(0, "Already upgraded");
       }},
      {"OfflineUpgradeIsNoSuccess", Kind::UPGRADE_USER, kOfflineDocument,
       [] {
         EXPECT_FALSE(UserPrefs::isSuccess);
         ExpectError(0, "No internet connection");
       }},
      {"UpgradeErrorThatIsNoObjectIsNoSuccess", Kind::UPGRADE_USER, R"({"Error":"boom"})",
       [] {
         EXPECT_FALSE(UserPrefs::isSuccess);
         ExpectError(0, "");
       }},
      {"FailedUpgradeIsNoSuccess", Kind::UPGRADE_USER, "Failed",
       [] {
         EXPECT_FALSE(UserPrefs::isSuccess);
         ExpectError(0, "");
       }},
      {"UpgradeAnswerWithoutAnErrorLeavesTheFlag", Kind::UPGRADE_USER, R"({"Id":5})",
       [] {
         // True is the value stored before the reply, not a verdict; the error is replaced by an
         // empty one all the same.
         EXPECT_TRUE(UserPrefs::isSuccess);
         ExpectError(0, "");
       }},
  };
  return cases;
}

// Each row gets its own engine and earlier state, then its before step, the reply, and last the
// checks on store, log and console. A failed ASSERT inside a row's lambda leaves only that lambda,
// so the remaining rows still run.
TEST(AccountRepliesTest, EveryKindStoresWhatItsReplySays) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    StoreEarlierState();
    if (c.before) c.before();
    // Opened after the setup, so the lines checked below come from the reply and not from
    // preparing the case.
    ConsoleCapture console;
    // The log is compared by what it gains, so its earlier text does not matter. The parser may
    // only append: a log shorter than this would make the substr below throw.
    const std::string logBefore = UserPrefs::DataToEmail.Text();

    // The throwing rows go on to their checks as well, because what was stored before the throw
    // counts: the e-mail check keeps id 44 although its flag cannot be read.
    if (c.throws) {
      EXPECT_THROW(ParseManager::ParseResponse(c.reply, c.kind), std::exception);
    } else {
      EXPECT_NO_THROW(ParseManager::ParseResponse(c.reply, c.kind));
    }

    c.stored();
    const std::string logAdded = UserPrefs::DataToEmail.Text().substr(logBefore.size());
    // Each search starts behind the previous match, which enforces the order: "Exception : " must
    // come after "++++---- Error on login!". After a miss the position stays, so the later lines
    // are still looked for.
    std::size_t from = 0;
    for (const std::string& line : c.inAppLog) {
      const std::size_t at = logAdded.find(line, from);
      EXPECT_NE(at, std::string::npos) << line << " in " << logAdded;
      if (at != std::string::npos) from = at + line.size();
    }
    // Only a row without expected lines forbids extra text; the others may have more around their
    // fragments.
    if (c.inAppLog.empty()) {
      EXPECT_EQ(logAdded, "");
    }
    // Only lines of level Error are collected, so a row that expects no errors still allows other
    // output.
    std::vector<std::string> errors;
    for (const platform::ConsoleLine& line : console.Lines()) {
      if (line.level == LogLevel::Error) errors.push_back(line.text);
    }
    for (const std::string& fragment : c.consoleErrors) {
      EXPECT_TRUE(console.Contains(LogLevel::Error, WithPicturePath(fragment))) << WithPicturePath(fragment);
    }
    if (c.consoleErrors.empty()) {
      EXPECT_EQ(errors, std::vector<std::string>{});
    }
  }
}

// Walks codes 1 to 11 in both languages, because several codes share a text and the table above
// runs in English only.
TEST(AccountRepliesTest, EachSignUpErrorCodeShowsItsText) {
  struct Code {
    const char* code;
    const char* key;
  };
  for (const char* language : {"English", "Arabic"}) {
    for (const Code& c : {Code{"1", "SIGNUP_INCOMPLETE_FIELDS"}, Code{"2", "SIGNUP_INCOMPLETE_FIELDS"},
                          Code{"3", "TXT_ENTER_VALID_USERNAME"}, Code{"4", "SIGNUP_INCOMPLETE_FIELDS"},
                          Code{"5", "SIGNUP_INCOMPLETE_FIELDS"}, Code{"6", "SIGNUP_DEFAULT_ERROR"},
                          Code{"7", "SIGNUP_DEFAULT_ERROR"}, Code{"8", "SIGNUP_EMAIL_ALREADY_EXISTS"},
                          Code{"9", "SIGNUP_USERNAME_ALREADY_EXISTS"}, Code{"10", "SIGNUP_DEFAULT_ERROR"},
                          Code{"11", "SIGNUP_DEFAULT_ERROR"}}) {
      SCOPED_TRACE(std::string(language) + " " + c.code);
      TestEngine engine;
      platform::Resources::SetRoot(TestEngine::GameResources());
      ASSERT_TRUE(platform::Localization::SetLanguage(language));
      // Checked first, because the expected text is looked up by the same key and a missing entry
      // could otherwise match itself.
      ASSERT_TRUE(platform::Localization::HasKey(c.key));
      // Set to 1 so that the 0 expected below must come from the reply.
      UserPrefs::LogInApproved = 1;
      // The code is sent as text, since a JSON number would end in a console error. The message
      // "server text" is there to lose against the table's own text.
      ParseManager::ParseResponse(json{{"Error", {{"ErrorCode", c.code}, {"Message", "server text"}}}}.dump(),
                                  Kind::SIGN_UP);
      ExpectSignUp(false, 0, Text(c.key));
      EXPECT_NE(UserPrefs::SignUp->ErrorMessage, c.key) << "a text, not the key";
      EXPECT_EQ(UserPrefs::LogInApproved, 0);
    }
  }
}

// The table above looks up its expected texts with the same keys and in English only, so a key
// missing from a language file would go unnoticed there.
TEST(AccountRepliesTest, TheAccountTextsExistInBothLanguages) {
  TestEngine engine;
  platform::Resources::SetRoot(TestEngine::GameResources());
  for (const char* language : {"English", "Arabic"}) {
    ASSERT_TRUE(platform::Localization::SetLanguage(language));
    for (const char* key : {"CHANGE_PASSWORD_NOT_MATCH", "CHANGE_PASSWORD_OK", "TXT_IMAGE_UPLOAD_SUCCESS",
                            "TXT_IMAGE_UPLOAD_FAILURE"}) {
      // An EXPECT rather than an ASSERT, so one run names every missing key.
      EXPECT_TRUE(platform::Localization::HasKey(key)) << language << " " << key;
    }
  }
}

}  // namespace
