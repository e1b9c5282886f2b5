# The fixtures written by the programs (fixtures/make-fixtures.sh says how).
fixture <- function(name) test_path("fixtures", name)

# JSON as written by the programs; numbers are the shortest decimal texts of extended reals, read
# here into doubles. That rounds the decimal, not the extended real, but the two agree: the
# decimal lies within the extended real's own rounding interval, which holds no double midpoint
# unless the extended real is one (then both would differ only on a tie), so the double is the
# one rounding of the extended real and the comparisons can be exact.
read_json_lines <- function(name) {
  lapply(readLines(fixture(name), encoding = "UTF-8"), jsonlite::parse_json)
}
read_json <- function(name) {
  jsonlite::parse_json(paste(readLines(fixture(name), encoding = "UTF-8"), collapse = "\n"))
}

# A JSON member as R holds the field: null is NA.
json_value <- function(v) if (is.null(v)) NA else v

# Compares each field the programs wrote with the same field of `actual` (a list or a data frame
# row), exactly; `fields` the names to compare.
expect_fields <- function(actual, expected, fields = names(expected), label = "") {
  for (name in fields) {
    a <- actual[[name]]
    e <- json_value(expected[[name]])
    if (is.numeric(a)) e <- as.double(e)
    if (is.logical(a) && is.na(e)) e <- NA
    if (is.numeric(a) && is.na(e)) e <- NA_real_
    if (is.character(a) && is.na(e)) e <- NA_character_
    expect_identical(a, e, label = paste(label, name))
  }
}
