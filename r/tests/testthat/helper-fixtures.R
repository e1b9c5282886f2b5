# The fixtures written by the programs (fixtures/make-fixtures.sh says how).
fixture <- function(name) test_path("fixtures", name)

# JSON as written by the programs, its numbers kept as their texts: each is the shortest decimal
# that reads back as the extended real computed, and is read back here into that extended real
# and rounded once to a double as the package rounds it (magest:::.magest_round_decimals). Read
# straight into a double, a decimal of an extended real that lies halfway between two doubles (not
# rare for a difference of two log-likelihoods, which has few significant bits) would land on
# either side.
quote_numbers <- function(text) gsub("([:\\[,])(-?[0-9][0-9.eE+-]*)", "\\1\"\\2\"", text)
read_json_lines <- function(name) {
  lapply(quote_numbers(readLines(fixture(name), encoding = "UTF-8")), jsonlite::parse_json)
}
read_json <- function(name) {
  jsonlite::parse_json(quote_numbers(paste(readLines(fixture(name), encoding = "UTF-8"), collapse = "\n")))
}

# A JSON number (its text) as the package's double; null is NA.
json_number <- function(v) if (is.null(v)) NA_real_ else magest:::.magest_round_decimals(v)

# A JSON member as R holds the field: null is NA.
json_value <- function(v) if (is.null(v)) NA else v

# Compares each field the programs wrote with the same field of `actual` (a list or a data frame
# row), exactly; `fields` the names to compare.
expect_fields <- function(actual, expected, fields = names(expected), label = "") {
  for (name in fields) {
    a <- actual[[name]]
    e <- json_value(expected[[name]])
    if (is.numeric(a)) e <- json_number(expected[[name]])
    if (is.logical(a) && is.na(e)) e <- NA
    if (is.character(a) && is.na(e)) e <- NA_character_
    expect_identical(a, e, label = paste(label, name))
  }
}
