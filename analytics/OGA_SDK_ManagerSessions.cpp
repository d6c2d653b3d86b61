// Sessions: start, end, the pause timer, the timeout while paused and the resume.
#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_ErrorHandler.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_Guid.h"
#include "analytics/OGA_HealthHandler.h"
#include "analytics/OGA_Invariant.h"
#include "analytics/OGA_Logger.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_Timestamp.h"
#include "engine/Engine.h"

namespace OrvoGameAnalytics {

namespace {

// Clears a flag when the scope ends, also when a step in it throws.
struct ClearOnExit {
    std::recursive_mutex& lock;
    bool& flag;
    bool armed = true;
    ~ClearOnExit() {
        if (!armed) return;
        // StartPauseTimer still holds this mutex when its guard is destroyed, so this second lock
        // on the same thread works only because the mutex is recursive.
        std::lock_guard<std::recursive_mutex> hold(lock);
        flag = false;
    }
};

std::string MinutesText(float minutes) {
    std::string out;
    OGA_Invariant::AppendFloat(out, minutes);
    return out;
}

}  // namespace

void OGA_SDK_Manager::StartSession() {
    // With automatic handling on, the pause and resume code owns the session, and a manual start
    // or end does nothing.
    if (!AutoSessionHandling) InternalStartSession();
}

void OGA_SDK_Manager::EndSession() {
    if (!AutoSessionHandling) InternalEndSession();
}

void OGA_SDK_Manager::InternalStartSession() {
    engine::Engine& e = engine();
    {
        std::lock_guard<std::recursive_mutex> hold(_sessionLock);
        // The check and the claim share one lock, so of two concurrent starts one goes on and the
        // other returns. The slower steps below run after the lock is released.
        if (isSessionActive) return;
        isSessionTerminatedInPause = false;
        isSessionActive = true;
        isAppPause = false;
        pauseStartTime.reset();
    }
    e.prefs.SetInt(kSessionWasActiveKey, 1);
    // The pause records belong to the previous session. SimulateEndSession must read them before
    // this point, or it finds empty strings and gives up.
    e.prefs.DeleteKey(kLastPauseTimeKey);
    e.prefs.DeleteKey(kLastSessionIdKey);
    e.prefs.DeleteKey(kLastTimestampKey);
    e.prefs.Save();

    if (OGA_ErrorHandler* h = errorHandler.get()) h->StartErrorHandling();
    if (OGA_HealthHandler* h = healthHandler.get()) {
        h->ForceSendHealthReport();
        h->ResumeHealth();
    }

    auto& ids = OGA_EventFactory::StaticsOf(e);
    // The new id is set before session_start is logged; until here the statics still hold the id
    // of the previous session.
    ids.CurrentSessionId = OGA_Guid::NewGuid(e).ToHyphenated();
    OGA_Logger::LogDebug(e, "Session Started: " + ids.CurrentSessionId);
    OGA_Analytics::Log(e, "session_start", GetDeviceMetadata());
}

void OGA_SDK_Manager::InternalEndSession() {
    engine::Engine& e = engine();
    {
        std::lock_guard<std::recursive_mutex> hold(_sessionLock);
        // Clearing the flag under the lock makes a second end a no-op, so one session logs
        // session_end once.
        if (!isSessionActive) return;
        isSessionActive = false;
    }
    if (OGA_ErrorHandler* h = errorHandler.get()) h->ForceSendErrorHistory();
    if (OGA_HealthHandler* h = healthHandler.get(); h && !h->isPaused) {
        h->SendHealthReport();
        h->PauseHealth();
    }
    e.prefs.SetInt(kSessionWasActiveKey, 0);
    e.prefs.Save();
    {
        std::lock_guard<std::recursive_mutex> hold(_sessionLock);
        // From here HasSessionTimeout returns false. A session ended by the timer during a pause
        // is therefore recognised on resume by isSessionTerminatedInPause, not by elapsed time.
        pauseStartTime.reset();
    }
    OGA_Logger::LogDebug(e, "Session Ended: " + OGA_EventFactory::StaticsOf(e).CurrentSessionId);
    OGA_Analytics::Log(e, "session_end");
}

// Closes a session that could not log its own end, using the id and time StartPauseTimer saved.
// Both must be present; a session that never paused leaves neither, since InternalStartSession
// deletes the keys.
void OGA_SDK_Manager::SimulateEndSession() {
    engine::Engine& e = engine();
    const std::string id = e.prefs.GetString(kLastSessionIdKey, "");
    const std::string timestamp = e.prefs.GetString(kLastTimestampKey, "");
    if (id.empty() || timestamp.empty()) {
        OGA_Logger::LogWarning(e, "Could not find saved session data to simulate end.");
        return;
    }
    OGA_Logger::LogDebug(e, "Simulating session end for: " + id);
    OGA_Analytics::Log(e, "session_end", timestamp, id);
    OGA_Logger::LogDebug(e, "Previous session closed successfully (simulated).");
}

bool OGA_SDK_Manager::HasSessionTimeout() const {
    if (!pauseStartTime) return false;
    // The difference is converted to fractional minutes and the limit is inclusive: with a limit
    // of 5, a pause of 299 seconds is about 4.98 and continues, while 300 seconds is 5.0 and times
    // out.
    const std::chrono::duration<double, std::ratio<60>> elapsed = engine().clock.UtcNow() - *pauseStartTime;
    return elapsed.count() >= static_cast<double>(sessionTimeoutMinutes);
}

void OGA_SDK_Manager::StartPauseTimer() {
    engine::Engine& e = engine();
    std::lock_guard<std::recursive_mutex> hold(_sessionLock);
    // A repeated pause notification stops here, so the first pause time is kept and the timeout is
    // not pushed back.
    if (isHandlingLifecycleEvent || isAppPause) return;
    isHandlingLifecycleEvent = true;
    isAppPause = true;
    ClearOnExit clear{_sessionLock, isHandlingLifecycleEvent};

    pauseStartTime = e.clock.UtcNow();
    e.prefs.SetString(kLastPauseTimeKey, OGA_Timestamp::Format(*pauseStartTime));
    e.prefs.SetString(kLastSessionIdKey, OGA_EventFactory::StaticsOf(e).CurrentSessionId);
    e.prefs.SetString(kLastTimestampKey, OGA_Timestamp::Format(e.clock.UtcNow()));
    // Written out at once, because the process may be killed while paused and these values are
    // what remains for SimulateEndSession.
    e.prefs.Save();

    if (OGA_Logger::IsDebugOn(e))
        OGA_Logger::LogDebug(e, "App paused at " + OGA_Timestamp::Format(*pauseStartTime).substr(0, 19));

    if (OGA_HealthHandler* h = healthHandler.get()) h->ForceSendHealthReport();

    // The old countdown is stopped before a new one starts, so two of them cannot run for the same
    // manager.
    if (sessionTimeoutRoutine) StopRoutine(sessionTimeoutRoutine);
    sessionTimeoutRoutine = {};
    if (isSessionActive && sessionTimeoutMinutes > 0)
        sessionTimeoutRoutine = StartBackgroundRoutine(SessionTimeoutCheck());
}

engine::Routine OGA_SDK_Manager::SessionTimeoutCheck() {
    // The limit is in minutes and the wait in seconds: 5 becomes 300.
    co_await engine::WaitForSecondsRealtime(static_cast<double>(sessionTimeoutMinutes) * 60.0);
    bool end = false;
    {
        std::lock_guard<std::recursive_mutex> hold(_sessionLock);
        // The state may have changed during the wait, so it is checked again under the lock. A
        // resume that has already cleared isAppPause, or is being handled, keeps the session
        // alive.
        if (isAppPause && isSessionActive && !isHandlingLifecycleEvent) {
            isSessionTerminatedInPause = true;
            end = true;
        }
    }
    if (end) {
        OGA_Logger::LogDebug(engine(), "Session closed after " + MinutesText(sessionTimeoutMinutes) +
                                           " minutes of inactivity.");
        InternalEndSession();
    }
    sessionTimeoutRoutine = {};
}

void OGA_SDK_Manager::HandleAppResume() {
    // The countdown is stopped first, so it cannot end the session while the resume is being
    // decided.
    if (sessionTimeoutRoutine) StopRoutine(sessionTimeoutRoutine);
    sessionTimeoutRoutine = {};

    bool timedOut = false, terminated = false, wasActive = false;
    {
        std::lock_guard<std::recursive_mutex> hold(_sessionLock);
        if (isHandlingLifecycleEvent || !isAppPause) return;
        isHandlingLifecycleEvent = true;
        // The three answers are taken before the fields they depend on are reset below. Resetting
        // pauseStartTime first would make timedOut false for every pause.
        timedOut = HasSessionTimeout();
        terminated = isSessionTerminatedInPause;
        wasActive = isSessionActive;
        isAppPause = false;
        isSessionTerminatedInPause = false;
        pauseStartTime.reset();
    }
    // Only the flag this call set is cleared: a notification that found another one being
    // handled leaves it alone.
    ClearOnExit clear{_sessionLock, isHandlingLifecycleEvent};

    engine::Engine& e = engine();
    if (terminated) {
        OGA_Logger::LogDebug(e, "App resumed after session timeout. Starting new session.");
        // The timer already ended the old session and logged its end, so only a start is needed.
        // This case is tested first because the session is no longer active.
        InternalStartSession();
    } else if (timedOut && wasActive) {
        OGA_Logger::LogDebug(e, "App resumed after " + MinutesText(sessionTimeoutMinutes) +
                                    "+ minutes. Closing current session and starting new one.");
        // The end must come first: InternalStartSession returns at once while a session is still
        // active.
        InternalEndSession();
        InternalStartSession();
    } else if (timedOut) {
        InternalStartSession();
    } else if (wasActive) {
        OGA_Logger::LogDebug(e, "App resumed before timeout. Continuing existing session.");
    } else {
        OGA_Logger::LogDebug(e, "App resumed without active session. Starting new session.");
        InternalStartSession();
    }
}

}  // namespace OrvoGameAnalytics
