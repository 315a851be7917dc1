/*
 * Tests GuardedCall and RunGuarded, which run a callee under a structured-exception guard and turn
 * an exception escaping it into a fallback result plus a GuardedCallFault holding the code and,
 * for delay-load failures with an information record, the DLL and procedure names. Faults are
 * real: a no-access page, delay-loaded imports that cannot resolve, and RaiseException. On 32-bit
 * x86 the tests also read the thread's exception-frame chain to check that each guard leaves it as
 * found, with nested guards, hand-registered callee frames and several threads faulting at once.
 * DescribeGuardedCallFault is checked for its exact text.
 */
#include "system/guarded_call.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "no_access_page.h"

// Delayed imports of DLLs or functions that do not exist (see the .def files
// next to this test): every call through them raises a real delay-load
// exception.
extern "C" int MissingFunction(int);
extern "C" int MissingByOrdinal(int);
extern "C" int LiteNoSuchFunction(int);
extern "C" int cpGetCryptoProVersion(void);

namespace lite {
namespace {

// The page fault cases expect PageFaultCode() rather than this value, since the skip below shows
// that code can differ.
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kDelayLoadProcNotFound = 0xC06D007F;
// A code raised directly by the callee, distinct from the delay-load and access-violation codes.
constexpr uint32_t kApplicationException = 0xE0001234;

// The head of the thread's exception-frame chain, which a guard must leave
// as it found it. x64 has no such chain (its handlers are found through
// tables), so there the comparisons hold trivially.
void* ExceptionListHead() {
#if defined(__i386__)
  // Reads fs:0, where 32-bit Windows keeps the head of the thread's registration chain.
  void* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
#else
  return nullptr;
#endif
}

int ReadNoAccessPage() {
  return *NoAccessAddress();
}

int CallMissingFunction() { return MissingFunction(1); }
int CallMissingByOrdinal() { return MissingByOrdinal(1); }
int CallMissingProc() { return LiteNoSuchFunction(1); }
int CallCryptoProLibrary() { return cpGetCryptoProVersion(); }
int RaiseApplicationException() {
  ::RaiseException(kApplicationException, 0, 0, nullptr);
  return 0;
}
// The delay-load code without the information record it normally carries.
int RaiseBareDelayLoadCode() {
  ::RaiseException(kDelayLoadFailureCode, 0, 0, nullptr);
  return 0;
}

// One way for an exception to escape, with the fault fields and description the guard must produce
// for it.
struct FaultCase {
  const char* name;
  int (*call)();
  uint32_t code;
  const char* dll_name;
  const char* proc_name;
  std::string description;
};

// Names are filled only for the delay-load failure code when its information record exists, and a
// by-ordinal import has no procedure name; the description adds dll_name= and proc_name= only for
// nonempty names.
std::vector<FaultCase> FaultCases() {
  const uint32_t page_fault = PageFaultCode();
  return {
    {"delay-load by name", &CallMissingFunction, kDelayLoadFailureCode,
     "lite_missing_module.dll", "MissingFunction",
     "Exception with code=3228369022dll_name=lite_missing_module.dllproc_name=MissingFunction"},
    {"delay-load by ordinal", &CallMissingByOrdinal, kDelayLoadFailureCode,
     "lite_missing_module.dll", "",
     "Exception with code=3228369022dll_name=lite_missing_module.dll"},
    {"delay-load of the provider library", &CallCryptoProLibrary, kDelayLoadFailureCode,
     "CPLIB.dll", "cpGetCryptoProVersion",
     "Exception with code=3228369022dll_name=CPLIB.dllproc_name=cpGetCryptoProVersion"},
    // Other codes carry no names, even when delay-load information exists.
    {"delay-load procedure missing", &CallMissingProc, kDelayLoadProcNotFound, "", "",
     "Exception with code=3228369023"},
    {"page fault", &ReadNoAccessPage, page_fault, "", "",
     "Exception with code=" + std::to_string(page_fault)},
    {"raised by the callee", &RaiseApplicationException, kApplicationException, "", "",
     "Exception with code=3758101044"},
    {"delay-load code without information", &RaiseBareDelayLoadCode, kDelayLoadFailureCode, "",
     "", "Exception with code=3228369022"},
  };
}

// The fault starts with stale names so the test sees every field overwritten, and the chain head
// must match after each guarded call.
TEST(GuardedCallTest, EscapingExceptionsAreCaughtAndDescribed) {
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
    void* const head_before = ExceptionListHead();
    GuardedCallFault fault{0, "stale", "stale"};
    // -1 is the fallback that GuardedCall returns when the callee's exception escapes.
    const int result = GuardedCall(c.call, -1, &fault);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(c.code, fault.code);
    EXPECT_EQ(c.dll_name, fault.dll_name);
    EXPECT_EQ(c.proc_name, fault.proc_name);
    EXPECT_EQ(c.description, DescribeGuardedCallFault(fault));
    EXPECT_EQ(head_before, ExceptionListHead());
  }
}

// On success the callee's result comes back and the fault is cleared, even from stale values.
TEST(GuardedCallTest, NormalCallKeepsItsResultAndResetsTheFault) {
  GuardedCallFault fault{kAccessViolation, "stale", "stale"};
  const int value = 42;
  EXPECT_EQ(42, GuardedCall([&] { return value; }, -1, &fault));
  EXPECT_EQ(0u, fault.code);
  EXPECT_TRUE(fault.dll_name.empty());
  EXPECT_TRUE(fault.proc_name.empty());

  // Handle-returning calls: a real handle comes through, a fault gives null.
  HANDLE event = GuardedCall([] { return ::CreateEventW(nullptr, TRUE, FALSE, nullptr); },
                             HANDLE(nullptr), &fault);
  ASSERT_NE(nullptr, event);
  EXPECT_EQ(0u, fault.code);
  ::CloseHandle(event);
  // The fault happens before CreateEventW, so no handle is created and the null fallback is
  // returned.
  EXPECT_EQ(nullptr, GuardedCall(
                         [] {
                           ReadNoAccessPage();
                           return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
                         },
                         HANDLE(nullptr), &fault));
  EXPECT_EQ(PageFaultCode(), fault.code);
}

// RunGuarded passes its context pointer to the callee and returns true only when the callee ran to
// its end.
TEST(GuardedCallTest, RunGuardedPassesContextAndReportsCompletion) {
  int calls = 0;
  GuardedCallFault fault;
  EXPECT_TRUE(RunGuarded([](void* context) { ++*static_cast<int*>(context); }, &calls, &fault));
  EXPECT_EQ(1, calls);
  EXPECT_EQ(0u, fault.code);
  EXPECT_FALSE(RunGuarded(
      [](void* context) {
        ++*static_cast<int*>(context);
        ReadNoAccessPage();
        ++*static_cast<int*>(context);
      },
      &calls, &fault));
  EXPECT_EQ(2, calls);  // nothing after the fault ran
  EXPECT_EQ(PageFaultCode(), fault.code);
}

// The code is printed as unsigned decimal (0xFFFFFFFF gives 4294967295), and the dll_name= and
// proc_name= pieces follow only when nonempty.
TEST(DescribeGuardedCallFaultTest, PiecesFollowEachOtherWithoutSeparators) {
  struct Case {
    GuardedCallFault fault;
    const char* text;
  } cases[] = {
      {{0, "", ""}, "Exception with code=0"},
      {{0xFFFFFFFF, "", ""}, "Exception with code=4294967295"},
      {{1, "a.dll", ""}, "Exception with code=1dll_name=a.dll"},
      {{1, "", "Proc"}, "Exception with code=1proc_name=Proc"},
      {{1, "a.dll", "Proc"}, "Exception with code=1dll_name=a.dllproc_name=Proc"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, DescribeGuardedCallFault(c.fault));
}

// What the callee's own handler saw.
// A system function that probes memory under its own handler.
TEST(GuardedCallTest, FaultsASystemFunctionHandlesNeverReachTheGuard) {
  if (PageFaultCode() != kAccessViolation) {
    GTEST_SKIP() << "under qemu the fault arrives as an illegal instruction, which the "
                    "system function's own handler does not take";
  }
  // Starts with a stale code to show the guard clears it.
  GuardedCallFault fault{kAccessViolation, "", ""};
  void* page = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(nullptr, page);
  // IsBadReadPtr takes the fault on the no-access page itself and returns TRUE, so nothing escapes
  // and the FALSE fallback is not used.
  EXPECT_EQ(TRUE, GuardedCall([&] { return ::IsBadReadPtr(page, 4); }, FALSE, &fault));
  EXPECT_EQ(0u, fault.code);
  ::VirtualFree(page, 0, MEM_RELEASE);
}

#if defined(__i386__)
// Callees with exception frames of their own, linked by hand as 32-bit code
// does.
struct CalleeHandlerCalls {
  // The answer CalleeHandler gives during dispatch, and how often it was called in each phase.
  EXCEPTION_DISPOSITION answer;
  int dispatch;
  int unwind;
};

// A structured-exception frame of the callee's own, registered by hand as
// compiled code would, on the callee's stack.
struct CalleeFrame {
  CalleeFrame* next;
  void* handler;
  CalleeHandlerCalls* calls;
};

// The establisher frame is the CalleeFrame itself, which is how the handler finds its counters;
// unwind calls are counted and passed on, dispatch calls get the configured answer.
EXCEPTION_DISPOSITION __cdecl CalleeHandler(EXCEPTION_RECORD* record, void* establisher,
                                            CONTEXT*, void*) {
  CalleeHandlerCalls* calls = static_cast<CalleeFrame*>(establisher)->calls;
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
    ++calls->unwind;
    return ExceptionContinueSearch;
  }
  ++calls->dispatch;
  return calls->answer;
}

// Pushes the frame onto the fs:0 chain: the old head is saved in next before the frame becomes the
// head, so the frame must stay on the caller's stack until it is popped.
void RegisterCalleeFrame(CalleeFrame* frame, CalleeHandlerCalls* calls) {
  frame->handler = reinterpret_cast<void*>(&CalleeHandler);
  frame->calls = calls;
  asm volatile("movl %%fs:0, %0" : "=r"(frame->next));
  asm volatile("movl %0, %%fs:0" : : "r"(frame) : "memory");
}

// Restores the head saved at registration, which is only right while this frame is still the head.
void UnregisterCalleeFrame(CalleeFrame* frame) {
  asm volatile("movl %0, %%fs:0" : : "r"(frame->next) : "memory");
}

// Raises a continuable exception and handles it with its own frame.
void CalleeThatHandlesItsException(void* context) {
  auto* calls = static_cast<CalleeHandlerCalls*>(context);
  // ExceptionContinueExecution resumes after RaiseException, so the frame is popped normally and
  // the guard never sees the exception.
  calls->answer = ExceptionContinueExecution;
  CalleeFrame frame;
  RegisterCalleeFrame(&frame, calls);
  ::RaiseException(kApplicationException, 0, 0, nullptr);
  UnregisterCalleeFrame(&frame);
}

// Lets a fault pass its own frame; the guard then has to unwind that frame.
void CalleeThatLetsItsFaultEscape(void* context) {
  auto* calls = static_cast<CalleeHandlerCalls*>(context);
  // ExceptionContinueSearch passes the fault on to the guard, so the pop below never runs and the
  // guard's unwind must remove the frame.
  calls->answer = ExceptionContinueSearch;
  CalleeFrame frame;
  RegisterCalleeFrame(&frame, calls);
  ReadNoAccessPage();
  UnregisterCalleeFrame(&frame);
}

// One dispatch call and no unwind shows the exception ended inside the callee.
TEST(GuardedCallTest, ExceptionsTheCalleeHandlesNeverReachTheGuard) {
  CalleeHandlerCalls calls = {};
  GuardedCallFault fault{kAccessViolation, "", ""};
  EXPECT_TRUE(RunGuarded(&CalleeThatHandlesItsException, &calls, &fault));
  EXPECT_EQ(0u, fault.code);
  EXPECT_EQ(1, calls.dispatch);
  EXPECT_EQ(0, calls.unwind);

}

// The callee's handler is asked once, then unwound once, and the chain head ends where it began
// although the callee never popped its frame.
TEST(GuardedCallTest, FramesOfTheCalleeAreUnwoundBeforeTheGuardResumes) {
  CalleeHandlerCalls calls = {};
  void* const head_before = ExceptionListHead();
  GuardedCallFault fault;
  EXPECT_FALSE(RunGuarded(&CalleeThatLetsItsFaultEscape, &calls, &fault));
  EXPECT_EQ(PageFaultCode(), fault.code);
  EXPECT_EQ(1, calls.dispatch);
  EXPECT_EQ(1, calls.unwind);
  EXPECT_EQ(head_before, ExceptionListHead());
}

#endif  // __i386__

// The flags to act on, plus what the inner guard reported, filled in by OuterCall while the outer
// guard runs.
struct NestedRun {
  bool inner_faults;
  bool outer_faults_after_inner;
  GuardedCallFault inner_fault;
  int inner_result = 0;
};

void OuterCall(void* context) {
  auto* run = static_cast<NestedRun*>(context);
  // The unary + turns the captureless lambda into a function pointer, so both arms of the
  // conditional have one type.
  run->inner_result = GuardedCall(run->inner_faults ? &ReadNoAccessPage : +[] { return 7; }, -1,
                                  &run->inner_fault);
  // This fault comes after the inner guard has returned, so it must reach the outer guard.
  if (run->outer_faults_after_inner) CallMissingFunction();
}

TEST(GuardedCallTest, NestedGuardsEachSeeOnlyTheirOwnFaults) {
  struct Case {
    bool inner_faults;
    bool outer_faults;
    uint32_t inner_code;
    int inner_result;
    uint32_t outer_code;
  } cases[] = {
      {true, false, PageFaultCode(), -1, 0},
      {false, true, 0, 7, kDelayLoadFailureCode},
      // The inner guard must have restored the chain for the outer one.
      {true, true, PageFaultCode(), -1, kDelayLoadFailureCode},
      {false, false, 0, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "inner faults " << c.inner_faults << ", outer faults "
                                    << c.outer_faults);
    NestedRun run{c.inner_faults, c.outer_faults, {}};
    GuardedCallFault outer_fault;
    void* const head_before = ExceptionListHead();
    // RunGuarded returns true exactly when the outer call ran without a fault.
    EXPECT_EQ(c.outer_code == 0, RunGuarded(&OuterCall, &run, &outer_fault));
    EXPECT_EQ(c.inner_code, run.inner_fault.code);
    EXPECT_EQ(c.inner_result, run.inner_result);
    EXPECT_EQ(c.outer_code, outer_fault.code);
    EXPECT_EQ(head_before, ExceptionListHead());
  }
}

// Eight threads start together and rotate through a page fault, a delay-load failure and a normal
// call, counting any wrong result, wrong fault field or changed chain head.
TEST(GuardedCallTest, ThreadsFaultIndependently) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 150;
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      // Each thread's own chain head, read before any guarded call, must be unchanged after every
      // round.
      void* const head = ExceptionListHead();
      for (int round = 0; round < kRounds; ++round) {
        GuardedCallFault fault;
        int result = 0;
        uint32_t expected_code = 0;
        // Adding t puts different threads on different kinds of call in the same round.
        switch ((round + t) % 3) {
          case 0:
            result = GuardedCall(&ReadNoAccessPage, -1, &fault);
            expected_code = PageFaultCode();
            break;
          case 1:
            result = GuardedCall(&CallMissingFunction, -1, &fault);
            expected_code = kDelayLoadFailureCode;
            break;
          default:
            result = GuardedCall([&] { return round; }, -1, &fault);
            break;
        }
        // A delay-load failure must also carry the procedure name, showing each thread's fault is
        // its own.
        const bool ok = expected_code == 0
                            ? result == round && fault.code == 0
                            : result == -1 && fault.code == expected_code &&
                                  (expected_code != kDelayLoadFailureCode ||
                                   fault.proc_name == "MissingFunction");
        if (!ok || ExceptionListHead() != head) ++wrong;
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, wrong.load());
}

}  // namespace
}  // namespace lite
