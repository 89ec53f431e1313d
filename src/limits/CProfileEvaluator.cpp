#include "limits/CProfileEvaluator.h"

#include <system_error>
#include <thread>

#include "leq/CLeqData.h"

namespace quorvant {

CProfileEvaluator::CProfileEvaluator(const LimitProfile& profile, const LimitLogFacts& facts)
    : m_profile(profile)
{
    m_rules.reserve(profile.rules.size());
    for (const LimitRule& rule : profile.rules) {
        m_rules.push_back({CRuleEvaluator(rule, facts), RuleOutcome{}});
        m_needsLocalTime =
            m_needsLocalTime || rule.window.kind == WindowKind::Blocks || !rule.schedule.empty();
        m_needsBandSum = m_needsBandSum || m_rules.back().evaluator.ReadsBandSum();
    }
}

void CProfileEvaluator::Add(const LimitRecord& record)
{
    // A record belongs to the clock time of the last second it covers: one that ends on the
    // stroke of 22:00 was measured before 22:00.
    const LocalMoment covered =
        m_needsLocalTime ? m_clock.At(record.absoluteTime - 1) : LocalMoment{};
    for (Rule& rule : m_rules) {
        AddTo(rule, record, covered);
    }
}

void CProfileEvaluator::Finish()
{
    for (Rule& rule : m_rules) {
        if (const RuleValue* value = rule.evaluator.Finish()) {
            rule.outcome.Take(*value);
        }
        rule.outcome.Finish();
    }
}

bool CProfileEvaluator::AnyLimitExceeded() const
{
    for (const Rule& rule : m_rules) {
        if (rule.outcome.AboveLimit() > 0) {
            return true;
        }
    }
    return false;
}

void CProfileEvaluator::AddRecords(const CLeqData& log, std::size_t firstRule, std::size_t endRule)
{
    const LogHeader& header = log.Header();
    LocalClock clock;  // of this pass alone: the passes of other rules may run beside it
    LimitRecord next;
    const auto take = [&] {
        const LocalMoment covered =
            m_needsLocalTime ? clock.At(next.absoluteTime - 1) : LocalMoment{};
        for (std::size_t rule = firstRule; rule < endRule; ++rule) {
            AddTo(m_rules[rule], next, covered);
        }
    };
    if (log.IsOctave()) {
        for (const OctaveLogRecord& record : log.OctaveRecords()) {
            FillLimitRecord(header, record, m_needsBandSum, next);
            take();
        }
    } else {
        for (const LogRecord& record : log.Records()) {
            FillLimitRecord(header, record, next);
            take();
        }
    }
}

// A rule's values depend on its own earlier values only, so over a long log each rule takes the
// records on a thread of its own and ends where it would have, record by record, beside the
// others. A thread that cannot be had leaves its rule to this one.
CProfileEvaluator CProfileEvaluator::Evaluate(const LimitProfile& profile, const CLeqData& log)
{
    CProfileEvaluator evaluator(profile, LimitFactsOf(log.Header()));
    const std::size_t rules = evaluator.m_rules.size();
    if (rules < 2 || log.RecordCount() < kRecordsWorthAThread) {
        evaluator.AddRecords(log, 0, rules);
        evaluator.Finish();
        return evaluator;
    }
    std::vector<std::thread> helpers;
    std::vector<std::size_t> leftOver = {0};
    for (std::size_t rule = 1; rule < rules; ++rule) {
        try {
            helpers.emplace_back(
                [&evaluator, &log, rule] { evaluator.AddRecords(log, rule, rule + 1); });
        } catch (const std::system_error&) {
            leftOver.push_back(rule);
        }
    }
    for (const std::size_t rule : leftOver) {
        evaluator.AddRecords(log, rule, rule + 1);
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    evaluator.Finish();
    return evaluator;
}

}  // namespace quorvant
