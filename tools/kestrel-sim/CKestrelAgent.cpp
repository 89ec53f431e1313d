/*
 * Plays a sound level meter on an SNMP port: the Net-SNMP agent library receives the requests and
 * a time-driven model supplies the values. Open prepares the library, registers objects and fault
 * hook, then listens; Serve runs the loop on the caller's thread until told to stop; Close takes
 * it down. A request first meets InjectFaults, which may count it, silence it or carry out a SET
 * unanswered. What passes reaches HandleRequest, where reads go through ValueOf and writes through
 * CheckSet, then ApplySet. An integer id, either a table row or an extra one, ties registration,
 * reading and writing together.
 */
#include "CKestrelAgent.h"

// The library demands its configuration header first.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/agent/agent_callbacks.h>
#include <net-snmp/library/vacm.h>
// clang-format on

#include <sys/select.h>

#include <ctime>

#include "SimDeviceDate.h"
#include "SimWeather.h"
#include "device/KestrelMib.h"
#include "device/NetSnmpLibrary.h"
#include "device/OidText.h"

// Part of the agent library without a public header.
extern "C" {
void init_vacm_conf(void);
void vacm_parse_rwcommunity(const char* token, char* confline);
}

namespace quorvant {

namespace {

// The MIB-2 system objects the device serves besides those of the table.
enum ExtraObject : int { kSysUpTime = 100, kSysContact = 101, kSysServices = 102 };

// Longest text CheckSet accepts for the name and the location: 255 bytes pass, 256 give a
// wrong-length error.
constexpr std::size_t kMaxIdentityLength = 255;
// Later than the access control's own hook at the default priority.
constexpr int kFaultHookPriority = 100;

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Decides both how a row is registered and which rows ApplyUnanswered will touch. A row added here
// also needs a rule in CheckSet, which otherwise answers wrong value, and a case in ApplySet.
bool IsWritable(int id)
{
    return id == kRowSysName || id == kRowSysLocation || id == kRowResetMeasurements ||
           id == kRowFrequencyWeighting || id == kRowFieldCalibrationValue;
}

}  // namespace

// The model takes started_ as its starting time, so started_ must stay declared before model_. The
// fault generator gets a seed different from the model's, so that drops do not follow the same
// random sequence as the sound.
CKestrelAgent::CKestrelAgent(const KestrelSimOptions& options)
    : options_(options),
      started_(std::chrono::steady_clock::now()),
      model_(options, started_),
      faults_(options.seed ^ 0x5eedu)
{
    // The fast level has to come first: CountReadingRequest recognises the start of a reading by
    // index 0.
    for (int row : {kRowSplFast, kRowSplSlow, kRowTenSecLogger, kRowOneSecLogger,
                    kRowFullOctaveFasts, kRowFullOctaveFastMaxs, kRowFullOctaveSlows,
                    kRowFullOctaveSlowMaxs, kRowFullOctaveLeqs}) {
        ParseOidText(KestrelObjects()[row].oidText, readingObjects_.emplace_back());
    }
}

// Returns false with a message in error at the first step that fails. What was done by then is
// recorded in the flags and vectors, so Close can undo a partly completed Open.
bool CKestrelAgent::Open(std::string& error)
{
    const std::string ports = "udp:" + options_.host + ":" + std::to_string(options_.port);
    // Whichever of client and agent comes first sets the library up; the agent part is
    // prepared in either case, and only once per process.
    static bool agentInitialised = false;
    // The agent's access control only works when it is set up with the library itself.
    if (!agentInitialised && NetSnmpLibrary::IsInitialised()) {
        error =
            "an SNMP client in this process started first; start the simulated device "
            "before any client session";
        return false;
    }
    // May run twice during one Open, inside the library's initialisation and again under the lock
    // below. Repeating the settings is harmless, and the flag keeps the one-time calls from being
    // repeated.
    const auto prepareAgent = [&ports] {
        // Role 0 is the master agent, which opens the listening port itself instead of attaching
        // to another agent.
        netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 0);
        netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_PORTS, ports.c_str());
        netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID,
                               NETSNMP_DS_AGENT_DONT_LOG_TCPWRAPPERS_CONNECTS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_NO_ROOT_ACCESS, 1);
        // The agent library would also open a SMUX port (TCP 199 on every interface); a
        // device has none, so it goes to a throwaway loopback port.
        netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_SMUX_SOCKET, "127.0.0.1:0");
        // The flag is static, so a second agent object in the same process skips this block and
        // changes only the settings above.
        if (!agentInitialised) {
            init_agent("kestrel-sim");
            init_vacm_conf();
            agentInitialised = true;
        }
    };
    // Read and write for the community, from any source the listening address admits. Before
    // the library reads its configuration the line must go through it (reading it clears the
    // access tables); afterwards it is entered directly.
    std::string access = options_.community + " default";
    // Records which of the two ways the access line took, so that it is entered once and not
    // twice.
    bool accessRemembered = false;
    const auto prepareFirst = [&] {
        prepareAgent();
        netsnmp_config_remember(("rwcommunity " + access).data());
        accessRemembered = true;
    };
    if (!NetSnmpLibrary::Initialise("kestrel-sim", prepareFirst)) {
        error = "cannot prepare a private directory for the SNMP library";
        return false;
    }
    // When the library was already up, prepareFirst may not have run. The settings are therefore
    // written again here, so that init_master_agent opens this object's port and not that of an
    // earlier agent.
    NetSnmpLibrary::WithLock([&] {
        prepareAgent();
        if (!accessRemembered) {
            // The parser takes a writable buffer, hence the non-const string. It gets only the
            // arguments, without the leading keyword that the remembered line carries.
            vacm_parse_rwcommunity("rwcommunity", access.data());
        }
    });
    // Must follow init_agent, which sets up the registry that the objects go into.
    if (!RegisterObjects(error)) {
        return false;
    }
    // Runs after the access control, so it can still silence a request it let through.
    netsnmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_ACM_CHECK_INITIAL,
                              &CKestrelAgent::InjectFaults, this, kFaultHookPriority);
    faultHookRegistered_ = true;
    // Opens the port, and comes last so that the first request already finds the objects and the
    // fault hook in place.
    if (init_master_agent() != 0) {
        error = "cannot listen on " + ports;
        return false;
    }
    masterOpen_ = true;
    return true;
}

// Uses the index in the object table as the id, so the row constants in the switch of
// WellFormedValueOf must match the order of that table. Stops at the first object that fails, with
// its OID in error.
bool CKestrelAgent::RegisterObjects(std::string& error)
{
    const auto& objects = KestrelObjects();
    for (std::size_t row = 0; row < objects.size(); ++row) {
        if (!RegisterObject(static_cast<int>(row), std::string(objects[row].oidText),
                            IsWritable(static_cast<int>(row)), error)) {
            return false;
        }
    }
    return RegisterObject(kSysUpTime, ".1.3.6.1.2.1.1.3.0", false, error) &&
           RegisterObject(kSysContact, ".1.3.6.1.2.1.1.4.0", false, error) &&
           RegisterObject(kSysServices, ".1.3.6.1.2.1.1.7.0", false, error);
}

// Expects oidText to be a full instance such as .1.3.6.1.2.1.1.3.0: its nine components become
// eight once the final 0 is removed. The text must yield at least one component, because pop_back
// needs one.
bool CKestrelAgent::RegisterObject(int id, const std::string& oidText, bool writable,
                                   std::string& error)
{
    OidComponents name;
    ParseOidText(oidText, name);
    // A scalar is registered without its instance; the library adds the ".0".
    name.pop_back();
    // Stored in bindings_ before anything can fail, so Close frees it on the error paths too.
    auto* binding = new Binding{this, id};
    bindings_.push_back(binding);
    // The cast relies on the components having the same representation as the library's oid type.
    // For a read-only registration the library itself refuses a SET, so the SET branches of
    // HandleRequest see writable ids only.
    netsnmp_handler_registration* registration = netsnmp_create_handler_registration(
        oidText.c_str(), &CKestrelAgent::HandleRequest, reinterpret_cast<const oid*>(name.data()),
        name.size(), writable ? HANDLER_CAN_RWRITE : HANDLER_CAN_RONLY);
    if (registration == nullptr) {
        error = "cannot register " + oidText;
        return false;
    }
    // HandleRequest is static and finds its agent and object id through this pointer, so the
    // binding must live as long as the registration.
    registration->my_reg_void = binding;
    if (netsnmp_register_scalar(registration) != MIB_REGISTERED_OK) {
        error = "cannot register " + oidText;
        return false;
    }
    // Only registrations the library accepted are kept, since Close unregisters each one in the
    // list.
    registrations_.push_back(registration);
    return true;
}

// Blocks the calling thread until stopRequested is set. The flag is read once per round, and a
// round waits at most 100 ms, so a stop takes effect soon even without traffic.
void CKestrelAgent::Serve(const std::atomic<bool>& stopRequested)
{
    while (!stopRequested) {
        int descriptors = 0;
        fd_set readable;
        FD_ZERO(&readable);
        timeval wait{0, 100000};
        int block = 0;
        // Adds the library's sockets to the set and adjusts the wait to its next timeout. It sets
        // block when it has no timeout pending, in which case the wait carries no meaning.
        snmp_select_info(&descriptors, &readable, &wait, &block);
        // Wake often enough to notice a stop request.
        if (block != 0 || wait.tv_sec > 0 || wait.tv_usec > 100000) {
            // A wait of 20 ms is kept as it is; one of 5 s, or an unlimited one, becomes 100 ms.
            wait = {0, 100000};
        }
        // A negative result, for example after a signal, leads to neither reading nor timeout
        // handling; the loop simply goes round again.
        const int ready = select(descriptors, &readable, nullptr, nullptr, &wait);
        if (ready > 0) {
            snmp_read(&readable);
        } else if (ready == 0) {
            snmp_timeout();
        }
        // The library's alarms and delayed requests do not run by themselves, so each round gives
        // them a turn, whether or not a packet came in.
        run_alarms();
        netsnmp_check_outstanding_agent_requests();
    }
}

// Works after a failed Open and may be called twice, because each step depends on a flag or a list
// that it then clears. The order matters: stop listening first, then remove the hook and the
// handlers, and free the bindings last, since the handlers point to them.
void CKestrelAgent::Close()
{
    if (masterOpen_) {
        shutdown_master_agent();
        masterOpen_ = false;
    }
    if (faultHookRegistered_) {
        // The final 1 makes the library compare the client argument as well, so only this object's
        // hook is removed and not that of another agent.
        snmp_unregister_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_ACM_CHECK_INITIAL,
                                 &CKestrelAgent::InjectFaults, this, 1);
        faultHookRegistered_ = false;
    }
    for (netsnmp_handler_registration* registration : registrations_) {
        netsnmp_unregister_handler(registration);
    }
    registrations_.clear();
    for (Binding* binding : bindings_) {
        delete binding;
    }
    bindings_.clear();
}

// Counts from construction, not from Open, on a clock that ignores changes of the system time. The
// mute window, the uptime and the weather all use it.
double CKestrelAgent::SecondsSinceStart() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

// Combines a mute window with random drops. With muteAfterSeconds 10 and muteForSeconds 5 the
// device is silent from 10 s up to, but not including, 15 s. A negative start disables muting, and
// a negative duration mutes without end.
bool CKestrelAgent::ShouldStaySilent()
{
    const double since = SecondsSinceStart();
    const bool muted = options_.muteAfterSeconds >= 0.0 && since >= options_.muteAfterSeconds &&
                       (options_.muteForSeconds < 0.0 ||
                        since < options_.muteAfterSeconds + options_.muteForSeconds);
    // Drawn even while muted, so the mute window does not shift the drop pattern of later
    // requests. With a fraction of 0 no number is drawn at all.
    const bool dropped =
        options_.dropFraction > 0.0 &&
        std::uniform_real_distribution<double>(0.0, 1.0)(faults_) < options_.dropFraction;
    return muted || dropped;
}

// Library callback that steers a request through errorcode, not through its return value. Each
// branch requires errorcode 0, so a request that the access control has already refused keeps its
// own error. The order of the branches also means that silenced requests are not counted as
// traffic.
int CKestrelAgent::InjectFaults(int, int, void* serverArg, void* clientArg)
{
    auto* agent = static_cast<CKestrelAgent*>(clientArg);
    auto* view = static_cast<view_parameters*>(serverArg);
    if (view->errorcode == 0 && agent->options_.loseSetAnswers && view->pdu != nullptr &&
        view->pdu->command == SNMP_MSG_SET) {
        // The write takes effect although the client sees only a timeout. It has to happen here
        // because the request is dropped before it reaches HandleRequest.
        agent->ApplyUnanswered(*view->pdu);
        view->errorcode = VACM_NOSUCHCONTEXT;
        return SNMP_ERR_NOERROR;
    }
    if (view->errorcode == 0 && agent->ShouldStaySilent()) {
        // Dropped without an answer, as a v1 device does with a wrong community.
        view->errorcode = VACM_NOSUCHCONTEXT;
        return SNMP_ERR_NOERROR;
    }
    // Only GET counts as reading traffic; walks with GETNEXT leave the counters alone.
    if (view->errorcode == 0 && view->pdu != nullptr && view->pdu->command == SNMP_MSG_GET) {
        agent->CountReadingRequest(*view->pdu);
    }
    return SNMP_ERR_NOERROR;
}

// One GET for all nine reading objects adds 1 to both counters. Nine GETs for one object each add
// 9 to readingRequests but only 1 to readings.
void CKestrelAgent::CountReadingRequest(const netsnmp_pdu& pdu)
{
    // A reading is the request that asks for the fast level; every request of a level object
    // is one of its round trips.
    bool reading = false;
    bool startsReading = false;
    for (const netsnmp_variable_list* binding = pdu.variables; binding != nullptr;
         binding = binding->next_variable) {
        // Compared as a full instance, including the final 0 that RegisterObject strips for the
        // library.
        const OidComponents name(binding->name, binding->name + binding->name_length);
        for (std::size_t i = 0; i < readingObjects_.size(); ++i) {
            if (name == readingObjects_[i]) {
                reading = true;
                startsReading = startsReading || i == 0;
            }
        }
    }
    // A request refused for asking too much costs a round trip but gives no reading.
    const bool refused = options_.singleBinding && pdu.variables != nullptr &&
                         pdu.variables->next_variable != nullptr;
    traffic_.readingRequests += reading ? 1 : 0;
    traffic_.readings += startsReading && !refused ? 1 : 0;
}

// Looks at the whole PDU, because a handler is passed only the variables of its own object and
// could not tell that the request holds others.
bool CKestrelAgent::RefusesRequest(const netsnmp_agent_request_info& info) const
{
    // An agent whose answers may hold one value only.
    if (!options_.singleBinding || info.asp == nullptr || info.asp->pdu == nullptr) {
        return false;
    }
    const netsnmp_variable_list* first = info.asp->pdu->variables;
    return first != nullptr && first->next_variable != nullptr;
}

// Works directly on the PDU, as the handlers never see this request, but uses the same CheckSet
// and ApplySet as they do.
void CKestrelAgent::ApplyUnanswered(const snmp_pdu& pdu)
{
    const auto& objects = KestrelObjects();
    // Gives -1 for an unknown object and for a read-only one, which makes the caller give up the
    // whole request.
    const auto rowOf = [&objects](const netsnmp_variable_list& variable) {
        const OidComponents name(variable.name, variable.name + variable.name_length);
        for (std::size_t row = 0; row < objects.size(); ++row) {
            OidComponents oid;
            if (ParseOidText(objects[row].oidText, oid) && oid == name &&
                IsWritable(static_cast<int>(row))) {
                return static_cast<int>(row);
            }
        }
        return -1;
    };
    // The integer member of the value may be read only when the type says so. The 0 returned
    // otherwise does no harm, since CheckSet rejects the wrong type before it looks at the number.
    const auto integerOf = [](const netsnmp_variable_list& variable) {
        return variable.type == ASN_INTEGER ? *variable.val.integer : 0L;
    };
    // All or nothing, as a SET is.
    for (const netsnmp_variable_list* v = pdu.variables; v != nullptr; v = v->next_variable) {
        const int row = rowOf(*v);
        if (row < 0 || CheckSet(row, v->type, integerOf(*v), v->val_len) != SNMP_ERR_NOERROR) {
            return;
        }
    }
    // A second pass, so that nothing has changed yet if a later variable turns out to be invalid.
    for (const netsnmp_variable_list* v = pdu.variables; v != nullptr; v = v->next_variable) {
        const bool isText = v->type == ASN_OCTET_STR;
        ApplySet(rowOf(*v), isText ? 0 : integerOf(*v),
                 isText ? std::string(reinterpret_cast<const char*>(v->val.string), v->val_len)
                        : std::string());
    }
}

// Faults are put into the finished copy, so the model goes on undisturbed.
CKestrelAgent::ServedValue CKestrelAgent::ValueOf(int id)
{
    ServedValue value = WellFormedValueOf(id);
    if (options_.malformed) {
        Malform(id, value);
    }
    return value;
}

void CKestrelAgent::Malform(int id, ServedValue& value) const
{
    // What a broken device might send: records cut short, a level as text.
    if (id == kRowOneSecLogger || id == kRowTenSecLogger || id >= kRowFullOctaveFasts) {
        // Half a record: the 10 bytes of a logger record become 5, which cuts a level in two.
        value.octets.resize(value.octets.size() / 2);
    } else if (id == kRowSplSlow) {
        value = ServedValue{ASN_OCTET_STR, 0, Bytes("57.3"), {}};
    }
}

// The model has no thread of its own; it catches up with the clock here, when somebody asks. Ids
// without a case go on to the octave ranges below the switch, and what is left reads as integer 0.
CKestrelAgent::ServedValue CKestrelAgent::WellFormedValueOf(int id)
{
    model_.AdvanceTo(std::chrono::steady_clock::now());
    const auto integer = [](long value) { return ServedValue{ASN_INTEGER, value, {}, {}}; };
    const auto octets = [](std::vector<std::uint8_t> bytes) {
        return ServedValue{ASN_OCTET_STR, 0, std::move(bytes), {}};
    };
    const auto text = [&octets](const std::string& value) { return octets(Bytes(value)); };
    const bool weather = options_.weather;
    switch (id) {
        case kRowSysDescr:
            return text("Norvex Kestrel Sound Level Meter (simulated, firmware " +
                        options_.firmware + ")");
        case kRowSysObjectId: {
            ServedValue value{ASN_OBJECT_ID, 0, {}, {}};
            ParseOidText(options_.objectId, value.objectId);
            return value;
        }
        case kRowSysName:
            return text(sysName_);
        case kRowSysLocation:
            return text(sysLocation_);
        case kRowSplFast:
            return integer(model_.FastTenths());
        case kRowSplSlow:
            return integer(model_.SlowTenths());
        case kRowOverloadFlags:
            return integer(model_.OverloadNow() ? 1 : 0);
        case kRowTenSecLogger:
            return octets(model_.LoggerRecord(true));
        case kRowOneSecLogger:
            return octets(model_.LoggerRecord(false));
        case kRowResetMeasurements:
            // Writing this object triggers a reset; it holds no state, so it reads as 0.
            return integer(0);
        case kRowFrequencyWeighting:
            return integer(model_.Weighting());
        case kRowSerialNum:
            return integer(options_.serial);
        case kRowFirmwareVersion:
            return text(options_.firmware);
        case kRowHardwareVersion:
            return text("K7-HW 3.1");
        case kRowDspFirmwareVersion:
            return text("1.14.2");
        // Without a sensor bus the device reports values no sensor can give.
        case kRowTemperature:
            return integer(weather ? SimWeatherAt(SecondsSinceStart()).temperature : -255);
        case kRowRelativeHumidity:
            return integer(weather ? SimWeatherAt(SecondsSinceStart()).humidity : -1);
        case kRowWindSpeed:
            return integer(weather ? SimWeatherAt(SecondsSinceStart()).windSpeedTenths : -1);
        case kRowWindDirection:
            return integer(weather ? SimWeatherAt(SecondsSinceStart()).windDirection : -1);
        case kRowMicModelNum:
            return integer(4189);
        case kRowMicSerialNum:
            return text("M2504117");
        case kRowMicClass:
            return integer(1);
        case kRowMicSensitivity:
            return integer(500);
        case kRowInputGain:
            return integer(2);
        case kRowMicCalibrationPeriod:
            return integer(365);
        case kRowMicCalibrationDate:
            return text("12 Mar 2025");
        case kRowFieldCalibrationDate:
            return text(fieldCalibrationDate_);
        case kRowFieldCalibrationValue:
            return integer(model_.FieldCalibrationTenths());
        case kRowFreqDataAvailable:
            return integer(options_.octave ? 2 : 1);
        case kSysUpTime: {
            // Uptime is given in hundredths of a second: 12.34 s becomes 1234.
            ServedValue value{ASN_TIMETICKS, static_cast<long>(SecondsSinceStart() * 100), {}, {}};
            return value;
        }
        case kSysContact:
            return text("Velmark support");
        case kSysServices:
            return integer(72);
        default:
            break;
    }
    // The offset from the first row becomes the group, so the rows of a block must stay in the
    // order of the OctaveGroup values. The same holds for the full octaves below.
    if (id >= kRowThirdOctaveFasts && id <= kRowThirdOctaveLeqs) {
        return octets(
            model_.ThirdOctaveRecord(static_cast<OctaveGroup>(id - kRowThirdOctaveFasts)));
    }
    if (id >= kRowFullOctaveFasts && id <= kRowFullOctaveLeqs) {
        return octets(model_.BandRecord(static_cast<OctaveGroup>(id - kRowFullOctaveFasts)));
    }
    return integer(0);
}

// Returns the SNMP error for a proposed write and changes nothing, so it can run for all variables
// before any is applied. A weighting of 4 gives wrong value; a text sent to an integer object
// gives wrong type.
int CKestrelAgent::CheckSet(int id, int type, long integer, std::size_t length) const
{
    if (options_.refuseSets) {
        return SNMP_ERR_NOTWRITABLE;
    }
    const bool textObject = id == kRowSysName || id == kRowSysLocation;
    if (type != static_cast<int>(textObject ? ASN_OCTET_STR : ASN_INTEGER)) {
        return SNMP_ERR_WRONGTYPE;
    }
    if (textObject) {
        return length <= kMaxIdentityLength ? SNMP_ERR_NOERROR : SNMP_ERR_WRONGLENGTH;
    }
    // The same limits stand in the model's setters. The two must agree, because ApplySet ignores
    // the setters' result and a value refused there would be lost without an error.
    const bool valid = (id == kRowFrequencyWeighting && integer >= 1 && integer <= 3) ||
                       (id == kRowResetMeasurements && (integer == 192 || integer == 224)) ||
                       (id == kRowFieldCalibrationValue && integer >= -125 && integer <= 125);
    return valid ? SNMP_ERR_NOERROR : SNMP_ERR_WRONGVALUE;
}

// Expects values that CheckSet has passed.
void CKestrelAgent::ApplySet(int id, long integer, const std::string& octets)
{
    // Simulates the time up to now under the old settings, so a change does not reach back before
    // the moment of the write.
    model_.AdvanceTo(std::chrono::steady_clock::now());
    switch (id) {
        case kRowSysName:
            sysName_ = octets;
            break;
        case kRowSysLocation:
            sysLocation_ = octets;
            break;
        case kRowFrequencyWeighting:
            model_.SetWeighting(integer);
            break;
        case kRowResetMeasurements:
            model_.Reset(integer);
            break;
        case kRowFieldCalibrationValue:
            model_.SetFieldCalibration(integer);
            fieldCalibrationDate_ = DeviceDateText(std::time(nullptr));
            break;
        default:
            break;
    }
}

// The library calls this in phases. A SET is checked in the reserve phase for all its variables,
// across objects, and is committed only if none failed; the phases in between need no work. A
// GETNEXT arrives as a GET, converted by the library's scalar support.
int CKestrelAgent::HandleRequest(netsnmp_mib_handler*, netsnmp_handler_registration* registration,
                                 netsnmp_agent_request_info* info, netsnmp_request_info* requests)
{
    auto* binding = static_cast<Binding*>(registration->my_reg_void);
    CKestrelAgent& agent = *binding->agent;
    for (netsnmp_request_info* request = requests; request != nullptr; request = request->next) {
        netsnmp_variable_list* variable = request->requestvb;
        switch (info->mode) {
            case MODE_GET: {
                if (agent.RefusesRequest(*info)) {
                    netsnmp_set_request_error(info, request, SNMP_ERR_TOOBIG);
                    break;
                }
                const ServedValue value = agent.ValueOf(binding->id);
                if (value.type == ASN_OBJECT_ID) {
                    // The length is in bytes, not in components. The library copies the data, so
                    // the local value may go out of scope afterwards.
                    snmp_set_var_typed_value(variable, ASN_OBJECT_ID, value.objectId.data(),
                                             value.objectId.size() * sizeof(oid));
                } else if (value.type == ASN_OCTET_STR) {
                    snmp_set_var_typed_value(variable, ASN_OCTET_STR, value.octets.data(),
                                             value.octets.size());
                } else {
                    snmp_set_var_typed_value(variable, static_cast<u_char>(value.type),
                                             &value.integer, sizeof value.integer);
                }
                break;
            }
            case MODE_SET_RESERVE1: {
                const long integer = variable->type == ASN_INTEGER ? *variable->val.integer : 0;
                const int status =
                    agent.CheckSet(binding->id, variable->type, integer, variable->val_len);
                if (status != SNMP_ERR_NOERROR) {
                    netsnmp_set_request_error(info, request, status);
                }
                break;
            }
            case MODE_SET_COMMIT: {
                const bool isText = variable->type == ASN_OCTET_STR;
                const std::string octets =
                    isText ? std::string(reinterpret_cast<const char*>(variable->val.string),
                                         variable->val_len)
                           : std::string();
                // By this phase the type has been checked, so whatever is not text is an integer.
                agent.ApplySet(binding->id, isText ? 0 : *variable->val.integer, octets);
                break;
            }
            default:
                break;
        }
    }
    return SNMP_ERR_NOERROR;
}

}  // namespace quorvant
