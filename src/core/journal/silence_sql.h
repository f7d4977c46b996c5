#pragma once

namespace vantrell::silence_sql {

// The statements of the silences, in the journal's shared SQL ("?N" placeholders).

inline constexpr const char* kColumns =
    "id, kind, customer, ip, starts_at, ends_at, weekdays, daily_from, daily_to, reason, "
    "created_by, station, created_at, ended_at, told_start, told_end, told_reminder, "
    "told_holding";
inline constexpr int kColumnCount = 18;

// ?1 … ?13: the columns from kind to created_at; returns the id.
inline constexpr const char* kAdd =
    "INSERT INTO silences (kind, customer, ip, starts_at, ends_at, weekdays, daily_from, "
    "daily_to, reason, created_by, station, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
    "?9, ?10, ?11, ?12) RETURNING id";
// Not ended early, and weekly or ending after ?1.
inline constexpr const char* kActiveWhere =
    " FROM silences WHERE ended_at = '' AND (weekdays <> '' OR ends_at > ?1) ORDER BY id";
// Ended early, or a one-off that ended by its window, from ?1 up to ?2.
inline constexpr const char* kEndedWhere =
    " FROM silences WHERE (ended_at <> '' AND ended_at >= ?1 AND ended_at <= ?2) OR "
    "(ended_at = '' AND weekdays = '' AND ends_at >= ?1 AND ends_at <= ?2) ORDER BY id";
// Ends silence ?2 at ?1 unless it has ended.
inline constexpr const char* kEnd =
    "UPDATE silences SET ended_at = ?1 WHERE id = ?2 AND ended_at = '' AND "
    "(weekdays <> '' OR ends_at > ?1)";

}  // namespace vantrell::silence_sql
