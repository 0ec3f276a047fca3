// The messages windows receive for creation, destruction, showing, focus,
// activation and nested sending, and the queue's order and filters.
#include "tests/platform/user/wm_fixture.h"

using namespace wmtest;

namespace {

// The filter for the creation tests. Messages outside this list are ignored; one on the list that
// comes unexpectedly, such as WM_KILLFOCUS, breaks the comparison. The order written here does not
// matter, since the result follows the log.
const std::initializer_list<WORD> kLife = {WM_NCCREATE,   WM_CREATE,   WM_SIZE,      WM_MOVE,
                                           WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                           WM_KILLFOCUS,  WM_DESTROY,  WM_NCDESTROY, WM_PARENTNOTIFY};

struct CreateCase {
    const char* name;
    DWORD style;
    bool child;
    std::vector<WORD> expected;
};

class CreateSequence : public WmTest, public ::testing::WithParamInterface<CreateCase> {};

// The parent is created before the log is cleared, so only messages caused by creating the window
// under test are compared. For a child, the parent must also be notified exactly once and find it
// by its id.
TEST_P(CreateSequence, MessagesInOrder) {
    const CreateCase& c = GetParam();
    HWND parent = 0;
    if (c.child) parent = Top("Parent");
    Log().clear();
    HWND h = c.child ? Child(parent, 5, 10, 10, 50, 50, c.style) : Top("W", c.style);
    ASSERT_TRUE(h);
    EXPECT_EQ(Seq(h, kLife), c.expected);
    if (c.child) {
        EXPECT_EQ(Seq(parent, {WM_PARENTNOTIFY}), std::vector<WORD>{WM_PARENTNOTIFY});
        EXPECT_EQ(GetDlgCtrlID(h), 5);
        EXPECT_EQ(GetDlgItem(parent, 5), h);
    }
}

// Showing extends the hidden sequence: a visible top-level window is also shown, activated and
// given the focus, while a visible child is only shown.
INSTANTIATE_TEST_SUITE_P(
    Windows, CreateSequence,
    ::testing::Values(
        CreateCase{"VisibleTopLevel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false,
                   {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE,
                    WM_SETFOCUS}},
        CreateCase{"HiddenTopLevel", WS_OVERLAPPEDWINDOW, false, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}},
        CreateCase{"VisibleChild", WS_CHILD | WS_VISIBLE, true,
                   {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}}),
    [](const auto& info) { return std::string(info.param.name); });

// When WM_CREATE answers -1 the window already exists, so it must be torn down with both destroy
// messages before CreateWindow returns 0.
TEST_F(WmTest, CreateRefusedByWmCreateLeavesNoWindow) {
    H().handler = [](HWND, WORD msg, WORD, LONG, bool* handled) -> LONG {
        // Returning without setting handled leaves the message to its usual treatment, and the 0
        // is not used as its answer. Otherwise WM_NCCREATE would already refuse the window here.
        if (msg != WM_CREATE) return 0;
        *handled = true;
        return -1;
    };
    HWND h = Top();
    EXPECT_EQ(h, 0);
    // The caller never gets a handle, so 0 is passed to search the messages of all windows.
    EXPECT_EQ(Seq(0, {WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<WORD>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(GetTopWindow(0), 0);
}

TEST_F(WmTest, CreateAnswersZeroForUnknownClassOrMissingParent) {
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1, nullptr), 0);
    // The class is known here; what fails is WS_CHILD with a parent of 0.
    EXPECT_EQ(CreateWindow("Log", "", WS_CHILD, 0, 0, 10, 10, 0, 0, 1, nullptr), 0);
}

// The parent hears WM_DESTROY while its children still exist, then each child is finished
// completely before the next, and the parent's WM_NCDESTROY comes last. A message posted to the
// first child beforehand must disappear with it.
TEST_F(WmTest, DestroyGoesToParentThenChildrenAndFreesChildrenFirst) {
    HWND p = Top("P");
    HWND c1 = Child(p, 1, 0, 0, 10, 10);
    HWND c2 = Child(p, 2, 20, 0, 10, 10);
    PostMessage(c1, WM_USER, 0, 0);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(p));
    std::vector<std::pair<HWND, WORD>> got;
    for (const Entry& e : Log())
        if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY) got.emplace_back(e.hwnd, e.msg);
    std::vector<std::pair<HWND, WORD>> want = {{p, WM_DESTROY},   {c1, WM_DESTROY}, {c1, WM_NCDESTROY},
                                               {c2, WM_DESTROY}, {c2, WM_NCDESTROY}, {p, WM_NCDESTROY}};
    EXPECT_EQ(got, want);
    EXPECT_FALSE(IsWindow(p));
    EXPECT_FALSE(IsWindow(c1));
    EXPECT_FALSE(IsWindow(c2));
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, WM_USER, WM_USER, PM_REMOVE)) << "a dead window's message stayed queued";
    EXPECT_FALSE(DestroyWindow(p));
}

// The window created last is the active one, so destroying it has to hand both activation and
// focus to the remaining one.
TEST_F(WmTest, DestroyingTheActiveWindowActivatesTheNext) {
    HWND a = Top("A");
    HWND b = Top("B");
    ASSERT_EQ(GetActiveWindow(), b);
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
}

// The window losing the focus is told first, and each message names the other window in wParam.
// The log is read unfiltered, so the count of two also rules out anything else being sent.
TEST_F(WmTest, FocusMovesWithKillAndSetFocus) {
    HWND p = Top("P");
    HWND a = Child(p, 1, 0, 0, 10, 10);
    HWND b = Child(p, 2, 20, 0, 10, 10);
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, a);
    EXPECT_EQ(Log()[0].msg, WM_KILLFOCUS);
    EXPECT_EQ(Log()[0].wParam, b);
    EXPECT_EQ(Log()[1].hwnd, b);
    EXPECT_EQ(Log()[1].msg, WM_SETFOCUS);
    EXPECT_EQ(Log()[1].wParam, a);
    EXPECT_EQ(GetFocus(), b);
    SetFocus(b);
    EXPECT_EQ(Log().size(), 2u) << "focusing the focused window sends nothing";
}

// The window losing activation is told before the one gaining it, and the low word of lParam names
// the other window in each case. Activation also raises the window to the top of the order.
TEST_F(WmTest, ActivationTellsBothWindows) {
    HWND a = Top("A");
    HWND b = Top("B");
    Log().clear();
    SetActiveWindow(a);
    std::vector<Entry> acts;
    for (const Entry& e : Log())
        if (e.msg == WM_ACTIVATE) acts.push_back(e);
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].hwnd, b);
    EXPECT_EQ(acts[0].wParam, WA_INACTIVE);
    EXPECT_EQ(LOWORD(acts[0].lParam), a);
    EXPECT_EQ(acts[1].hwnd, a);
    EXPECT_EQ(acts[1].wParam, WA_ACTIVE);
    EXPECT_EQ(LOWORD(acts[1].lParam), b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a) << "DefWindowProc gives the activated window the focus";
    EXPECT_EQ(GetTopWindow(0), a);
}

TEST_F(WmTest, SendMessageNestsAndAnswers) {
    // Static so that the handler can use the handles without capturing them.
    static HWND a, b;
    a = Top("A");
    b = Top("B");
    // Each level passes wp + 1 down and adds its own amount on the way back. Starting from 1, the
    // innermost call gets 3 and answers 1003, the middle one makes it 1013 and the outer one 1113.
    // A lost or mixed-up answer changes the digit of its level.
    H().handler = [](HWND h, WORD msg, WORD wp, LONG, bool* handled) -> LONG {
        if (msg < WM_USER) return 0;
        *handled = true;
        if (h == a && msg == WM_USER) return SendMessage(b, WM_USER + 1, wp + 1, 0) + 100;
        if (h == b && msg == WM_USER + 1) return SendMessage(a, WM_USER + 2, wp + 1, 0) + 10;
        if (h == a && msg == WM_USER + 2) return wp + (InSendMessage() ? 0 : 1000);  // sent by our own task
        return 0;
    };
    Log().clear();
    EXPECT_EQ(SendMessage(a, WM_USER, 1, 0), 1000 + 3 + 10 + 100);
    std::vector<std::pair<HWND, WORD>> got;
    for (const Entry& e : Log()) got.emplace_back(e.hwnd, e.msg);
    // The log lists the messages in the order they were entered, so the nested sends follow the
    // one that caused them.
    EXPECT_EQ(got, (std::vector<std::pair<HWND, WORD>>{{a, WM_USER}, {b, WM_USER + 1}, {a, WM_USER + 2}}));
    EXPECT_EQ(SendMessage(0x7FFE, WM_USER, 0, 0), 0) << "a dead handle answers 0";
}

// The four messages are made in a different order from the one expected: the key comes first and
// the posted message last. What is taken next depends on the kind of message, not on its arrival.
TEST_F(WmTest, QueueOrderPostedInputPaintTimer) {
    HWND w = Top();
    Pump();
    MSG m;
    Key('A', true);
    ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));  // the key reaches the queue
    SetTimer(w, 9, 50, nullptr);
    // Takes the clock past the timer's 50 ms, so it is already due when the loop starts and still
    // has to come last.
    qel::clock::Advance(60);
    InvalidateRect(w, nullptr, FALSE);
    PostMessage(w, WM_USER, 0, 0);
    std::vector<WORD> order;
    for (int i = 0; i < 4 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
        order.push_back(m.message);
        // WM_PAINT is not removed by taking it; it keeps coming while part of the window is
        // invalid. Without this the paint would come again and the timer would never get its turn.
        if (m.message == WM_PAINT) ValidateRect(w, nullptr);
    }
    EXPECT_EQ(order, (std::vector<WORD>{WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

// Takes messages out of posting order by window and then by range, and checks that the ones passed
// over stay queued. Each GetMessage here relies on a match being there, since it would otherwise
// wait.
TEST_F(WmTest, FiltersTakeOnlyWhatTheyAskFor) {
    HWND a = Top("A");
    HWND b = Top("B");
    Pump();
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    PostMessage(a, WM_USER + 3, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 3);
    ASSERT_TRUE(GetMessage(&m, a, WM_USER + 3, WM_USER + 3));
    EXPECT_EQ(m.message, WM_USER + 3) << "PM_NOREMOVE left it there";
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
}

TEST_F(WmTest, WhatAFilteredWaitCannotTakeWaitsForTheNextFullOne) {
    HWND a = Top("A");
    Pump();
    // Refusing both requests keeps the window alive. Under the default handling WM_CLOSE would
    // destroy it, and the last part of the test still needs it for a key.
    H().handler = [](HWND, WORD msg, WORD, LONG, bool* handled) -> LONG {
        if (msg != WM_QUERYENDSESSION && msg != WM_CLOSE) return 0;
        *handled = true;
        return 0;  // stays open, and refuses the session's end
    };
    qel::BackendEvent close;
    close.kind = qel::BackendEvent::Kind::Close;
    close.window = qel::user::Find(a)->bw;
    qel::BackendEvent end;
    end.kind = qel::BackendEvent::Kind::EndSession;
    backend->Inject(close);
    Key('A', true, 0, 'a');
    backend->Inject(end);
    Log().clear();
    // An effect waiting for its frame timer: the close, the key and the
    // session's end all come during the wait, and none is acted on.
    MSG m;
    // The virtual clock is not advanced, so the timer cannot be due and the filtered call must
    // come back empty.
    SetTimer(a, 9, 100, nullptr);
    EXPECT_FALSE(PeekMessage(&m, a, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(Seq(0, {WM_SYSCOMMAND, WM_KEYDOWN, WM_QUERYENDSESSION, WM_CLOSE}).empty());
    // Checks the queues themselves: the events must not have been turned into queued input or
    // posted messages during the filtered call.
    EXPECT_TRUE(qel::user::WmState().input.empty());
    EXPECT_TRUE(qel::user::WmState().posted.empty());
    // Afterwards, in the order they came.
    Pump();
    EXPECT_EQ(Seq(a, {WM_SYSCOMMAND, WM_CLOSE, WM_KEYDOWN, WM_QUERYENDSESSION}),
              (std::vector<WORD>{WM_QUERYENDSESSION, WM_SYSCOMMAND, WM_CLOSE, WM_KEYDOWN}))
        << "the session's end is asked as it is handled; the close and the key were queued before it";
    // A filtered wait that takes keys gets them at once.
    Key('B', true, 0, 'b');
    ASSERT_TRUE(PeekMessage(&m, a, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, 'B');
    KillTimer(a, 9);
}

// GetMessage answers FALSE for WM_QUIT, which ends a message loop, and still fills in the message
// so that the exit code can be read from wParam.
TEST_F(WmTest, QuitEndsGetMessageWithItsCode) {
    Top();
    Pump();
    PostQuitMessage(7);
    MSG m;
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
}

// Runs 600 ms in steps of 10 with two window timers and one that has only a procedure. All the
// periods are multiples of the step, so each message is taken exactly when it falls due.
TEST_F(WmTest, TimersFireAtTheirPeriodsOnTheVirtualClock) {
    HWND w = Top();
    Pump();
    static std::vector<std::pair<DWORD, int>> procHits;
    procHits.clear();
    SetTimer(w, 1, 100, nullptr);
    SetTimer(w, 2, 250, nullptr);
    // Without a window the timer gets its id from the return value, and its messages carry no
    // window. They stay out of hits and reach the procedure through DispatchMessage, at 300 and
    // 600 ms.
    WORD own = SetTimer(0, 0, 300, [](HWND, WORD, int id, DWORD t) -> WORD {
        procHits.emplace_back(t, id);
        return 0;
    });
    ASSERT_NE(own, 0);
    DWORD start = GetCurrentTime();
    std::vector<std::pair<DWORD, int>> hits;
    for (int step = 0; step < 60; ++step) {
        qel::clock::Advance(10);
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == WM_TIMER && m.hwnd) hits.emplace_back(m.time - start, m.wParam);
            DispatchMessage(&m);
        }
        // Step 40 ends at 410 ms, after timer 2 fired at 250 and before it would fire again at
        // 500, so it appears once in the list.
        if (step == 40) KillTimer(w, 2);
    }
    std::vector<std::pair<DWORD, int>> want = {{100, 1}, {200, 1}, {250, 2}, {300, 1}, {400, 1},
                                               {500, 1}, {600, 1}};
    EXPECT_EQ(hits, want);
    ASSERT_EQ(procHits.size(), 2u);
    EXPECT_EQ(procHits[0].first - start, 300u);
    EXPECT_FALSE(KillTimer(w, 2)) << "already killed";
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 1)) << "a window's timers die with it";
}

// Ten periods pass before the program looks, yet only one message may come: missed beats are not
// saved up.
TEST_F(WmTest, OneTimerMessageAtATimeHowEverLate) {
    HWND w = Top();
    Pump();
    SetTimer(w, 1, 100, nullptr);
    qel::clock::Advance(1000);
    int n = 0;
    MSG m;
    while (PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) ++n;
    EXPECT_EQ(n, 1);
}

TEST_F(WmTest, ATimerTakenLateKeepsItsBeat) {
    // A clock's second taken a little late each time, or very late once:
    // the next stays due on the beat of the first, and what was missed
    // comes as one message.
    HWND w = Top();
    Pump();
    const DWORD start = GetCurrentTime();
    const std::uint64_t clockStart = qel::clock::Now();
    SetTimer(w, 1, 1000, nullptr);
    // Traced through: due at 1000, taken at 1003, next due at 2000 and not 2003. The look at 6500
    // finds the beats of 4000, 5000 and 6000 missed, gives one message and leaves 7000 as the
    // next, which is why 6999 is silent and 7000 fires.
    struct Step {
        DWORD at;        // ms after the start the program looks for messages
        bool fires;
    } steps[] = {{999, false}, {1003, true}, {2001, true}, {2999, false}, {3004, true},
                 {6500, true}, {6999, false}, {7000, true}, {7999, false}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.at);
        // Sets the clock from the saved start instead of advancing it, so the lateness of one step
        // does not carry over into the next.
        qel::clock::SetTo(clockStart + st.at);
        int n = 0;
        MSG m;
        while (PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) ++n;
        EXPECT_EQ(n, st.fires ? 1 : 0);
    }
    const auto& timers = qel::user::WmState().timers;
    ASSERT_EQ(timers.size(), 1u);
    // The last message was taken at 7000, so the stored due time must be the next whole beat.
    EXPECT_EQ(timers[0].due - start, 8000u);
}

}  // namespace
