# compute, at and plot on survey files: the methods, users' file dialects,
# the checks before a walk, tie-ins, the vertical section. Included from
# tests/cli/CMakeLists.txt.
set(three_rows "100,0,0,100,0,0,0,0,0\n200,10,45,199.49307700453,7.8368180826446,3.24611633568211,22.5,8.48251076776491,3.22248250682025\n300,20,60,295.963107210203,23.5278329010473,23.6950449726519,45.2028784855514,33.3918265040354,3.21815052268886\n")
set(three_rc "${three_rows}$")

# Minimum curvature: 100 m straight down, then a 10° dogleg over 100 m
# (3° per 30 m) and on.
add_test(NAME cli.compute.method_mc COMMAND ${LKRVA} compute ${FIXTURES}/three-stations.csv --method mc)
set_tests_properties(cli.compute.method_mc PROPERTIES PASS_REGULAR_EXPRESSION
  "\n200,10,45,199.49307700453,6.15502252898898,6.15502252898898,45,8.70451633720816,3\n300,20,60,295.995951971172,")
add_test(NAME cli.compute.unknown_method_exits_2
  COMMAND sh -c "\"$0\" compute \"$1\" --method tangential 2>&1; test $? -eq 2" ${LKRVA} ${FIXTURES}/three-stations.csv)
set_tests_properties(cli.compute.unknown_method_exits_2 PROPERTIES PASS_REGULAR_EXPRESSION
  "--method \"tangential\" is not known: use rc \\(radius of curvature\\) or mc")

# The same survey as a spreadsheet export (semicolons, decimal commas, a
# unit row, headers with units) and as a LAS file gives the same numbers.
foreach(file three-stations-spreadsheet.csv three-stations.las)
  add_test(NAME cli.compute.reads_${file} COMMAND ${LKRVA} compute ${FIXTURES}/${file})
  set_tests_properties(cli.compute.reads_${file} PROPERTIES PASS_REGULAR_EXPRESSION
    "^JS,JXJ,FWJ,CZJS,X,Y,BHFW,BHJ,JYQL\n${three_rc}")
endforeach()
add_test(NAME cli.compute.columns_by_name
  COMMAND ${LKRVA} compute ${FIXTURES}/three-stations-spreadsheet.csv --columns "JS=MD [m],FWJ=Azimuth Grid")
set_tests_properties(cli.compute.columns_by_name PROPERTIES PASS_REGULAR_EXPRESSION "\n${three_rc}")
add_test(NAME cli.compute.names_the_missing_column
  COMMAND sh -c "\"$0\" compute \"$1\" --columns FWJ=Heading 2>&1; test $? -eq 2" ${LKRVA} ${FIXTURES}/three-stations.csv)
set_tests_properties(cli.compute.names_the_missing_column PROPERTIES PASS_REGULAR_EXPRESSION
  "three-stations.csv:1: no header line has the azimuth column \"Heading\"")
# Written back in a spreadsheet's dialect.
add_test(NAME cli.compute.writes_semicolons_and_decimal_commas
  COMMAND ${LKRVA} compute ${FIXTURES}/three-stations.csv --separator semicolon --decimal-comma)
set_tests_properties(cli.compute.writes_semicolons_and_decimal_commas PROPERTIES PASS_REGULAR_EXPRESSION
  "^JS[;]JXJ[;]FWJ[;]CZJS[;]X[;]Y[;]BHFW[;]BHJ[;]JYQL\n100[;]0[;]0[;]100[;]0[;]0[;]0[;]0[;]0\n200[;]10[;]45[;]199,49307700453[;]7,8368180826446[;]")

# Rows out of order or repeated: warned about by line and depth, walked in
# ascending depth as a table is (the numbers of the sorted survey), or in
# file order on request.
add_test(NAME cli.compute.warns_and_walks_by_depth
  COMMAND sh -c "\"$0\" compute \"$1\" 2>&1" ${LKRVA} ${FIXTURES}/out-of-order.csv)
set_tests_properties(cli.compute.warns_and_walks_by_depth PROPERTIES PASS_REGULAR_EXPRESSION
  "lkrva: warning: [^\n]*out-of-order.csv:3: depth 100 lies above the depth 200 of line 2 before it[;] the survey is walked in ascending depth\nlkrva: warning: [^\n]*out-of-order.csv:5: depth 300 repeats that of line 4\n.*\n${three_rows}300,20,60,[^\n]*,0\n$")
add_test(NAME cli.compute.file_order
  COMMAND sh -c "\"$0\" compute \"$1\" --file-order 2>/dev/null" ${LKRVA} ${FIXTURES}/out-of-order.csv)
set_tests_properties(cli.compute.file_order PROPERTIES PASS_REGULAR_EXPRESSION
  "^JS,JXJ,FWJ,CZJS,X,Y,BHFW,BHJ,JYQL\n200,10,45,")
add_test(NAME cli.compute.warns_of_odd_parameters
  COMMAND sh -c "\"$0\" compute \"$1\" --declination 200 --gtdjs 0 2>&1 >/dev/null" ${LKRVA} ${FIXTURES}/three-stations.csv)
set_tests_properties(cli.compute.warns_of_odd_parameters PROPERTIES PASS_REGULAR_EXPRESSION
  "the declination 200 lies outside -180 to 180 degrees\n.*--gtdjs 0 is not above 0")

# The vertical section: at azimuth 0 it is the north coordinate.
add_test(NAME cli.compute.section_azimuth
  COMMAND ${LKRVA} compute ${FIXTURES}/three-stations.csv --section-azimuth 0)
set_tests_properties(cli.compute.section_azimuth PROPERTIES PASS_REGULAR_EXPRESSION
  "JYQL,VS\n.*,3.21815052268886,23.5278329010473\n$")

# Tie-ins and at, on a real survey, by both methods.
add_test(NAME cli.tie_in_matches_whole_survey
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tie-in-matches-whole.sh ${LKRVA}
          ${PROJECT_SOURCE_DIR}/data/surveys/deviation-m.csv ${work}/tie-in)
set_tests_properties(cli.tie_in_matches_whole_survey PROPERTIES PASS_REGULAR_EXPRESSION
  "tie-ins continue the whole survey bit for bit[;] at gives the stations")
add_test(NAME cli.at.between_stations_and_at_a_vertical_depth
  COMMAND ${LKRVA} at ${FIXTURES}/three-stations.csv --md 150 --tvd 250 --method mc)
set_tests_properties(cli.at.between_stations_and_at_a_vertical_depth PROPERTIES PASS_REGULAR_EXPRESSION
  "^JS,JXJ,FWJ,CZJS,X,Y,BHFW,BHJ,JYQL\n150,5,45,149.93656[0-9]*,1.54168[0-9]*,1.54168[0-9]*,45,[^\n]*\n25[0-9.]*,[^\n]*,250,")
add_test(NAME cli.at.outside_the_survey_exits_2
  COMMAND sh -c "\"$0\" at \"$1\" --md 400 2>&1; test $? -eq 2" ${LKRVA} ${FIXTURES}/three-stations.csv)
set_tests_properties(cli.at.outside_the_survey_exits_2 PROPERTIES PASS_REGULAR_EXPRESSION
  "the depth 400 lies outside the survey \\(0 to 300\\)")
add_test(NAME cli.plot.method_mc_and_tie_in
  COMMAND ${LKRVA} plot ${FIXTURES}/three-stations.csv --method mc --tie-in 50,50,0,0,0,0
          --out ${work}/three-mc.svg)
set_tests_properties(cli.plot.method_mc_and_tie_in PROPERTIES PASS_REGULAR_EXPRESSION "wrote .*three-mc.svg"
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/plot/lsan.supp")

# export writes a computed table in a spreadsheet's dialect, with the
# vertical section (at azimuth 0, the north coordinate).
add_test(NAME cli.export.dialect_and_section
  COMMAND sh -c "set -e; rm -rf \"$2\"; mkdir -p \"$2\"; : > \"$2/s.sqlite\"; cs=\"Provider=SQLite;Data Source=$2/s.sqlite\"
    \"$0\" import \"$1\" --connection \"$cs\" --table survey --create >/dev/null
    \"$0\" table --connection \"$cs\" --table survey --declination 0 --quiet >/dev/null
    \"$0\" export --connection \"$cs\" --table survey --separator semicolon --decimal-comma --section-azimuth 0"
    ${LKRVA} ${FIXTURES}/three-stations.csv ${work}/export-dialect)
set_tests_properties(cli.export.dialect_and_section PROPERTIES PASS_REGULAR_EXPRESSION
  "JYQL[;]VS\n100[;]0[;]0[;]100[;]0[;]0[;]0[;]0[;]0[;]0\n200[;]10[;]45[;]199,49307700453[;]7,8368180826446[;][^\n]*[;]7,8368180826446\n")

# Minimum curvature against a contractor's full-precision listing.
foreach(well well9-ft well10-ft)
  add_test(NAME cli.compute.mc_matches_the_listing_of_${well}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/mc-matches-listing.sh ${LKRVA}
            ${PROJECT_SOURCE_DIR}/data/surveys/${well}.csv)
  set_tests_properties(cli.compute.mc_matches_the_listing_of_${well} PROPERTIES
    PASS_REGULAR_EXPRESSION "minimum curvature matches the listing")
endforeach()

# at on a survey table gives what it gives on the same survey as a file.
add_test(NAME cli.at.table_equals_file
  COMMAND sh -c "set -e; rm -rf \"$2\"; mkdir -p \"$2\"; : > \"$2/s.sqlite\"; cs=\"Provider=SQLite;Data Source=$2/s.sqlite\"
    \"$0\" import \"$1\" --connection \"$cs\" --table survey --create >/dev/null
    \"$0\" at --connection \"$cs\" --table survey --md 150,250 --method mc --exact > \"$2/table.csv\"
    \"$0\" at \"$1\" --md 150,250 --method mc --exact > \"$2/file.csv\"
    cmp \"$2/table.csv\" \"$2/file.csv\" && echo same"
    ${LKRVA} ${FIXTURES}/three-stations.csv ${work}/at-table)
set_tests_properties(cli.at.table_equals_file PROPERTIES PASS_REGULAR_EXPRESSION "^same\n$")

lkrva_add_test(survey_input_test
  SOURCES survey_input_test.cpp
  LIBS lkrva_commands)

# table and record --method mc: the server walks by minimum curvature into
# the same columns, and the table then holds what compute --method mc
# writes; without --method it keeps radius of curvature (the tests above).
add_test(NAME cli.table_method_mc_matches_compute
  COMMAND sh -c "set -e; rm -rf \"$2\"; mkdir -p \"$2\"; : > \"$2/s.sqlite\"; cs=\"Provider=SQLite;Data Source=$2/s.sqlite\"
    \"$0\" import \"$1\" --connection \"$cs\" --table survey --create >/dev/null
    \"$0\" table --connection \"$cs\" --table survey --declination -2.5 --method mc --quiet >/dev/null
    \"$0\" export --connection \"$cs\" --table survey > \"$2/table.csv\"
    \"$0\" compute \"$1\" --declination -2.5 --method mc > \"$2/compute.csv\"
    cmp \"$2/table.csv\" \"$2/compute.csv\"
    \"$0\" record --connection \"$cs\" --table survey --depth 1100 --declination -2.5 --method mc --csv --quiet | tail -n 1 | cut -d, -f8 > \"$2/record-jyql\"
    tail -n 1 \"$2/compute.csv\" | cut -d, -f9 | cmp - \"$2/record-jyql\" && echo same"
    ${LKRVA} ${FIXTURES}/missing-readings.csv ${work}/table-mc)
set_tests_properties(cli.table_method_mc_matches_compute PROPERTIES PASS_REGULAR_EXPRESSION "^same\n$")

# table and record --tie-in: the server starts the walk at the tie-in, and
# the table then holds what compute --tie-in writes, by both methods.
add_test(NAME cli.table_tie_in_matches_compute
  COMMAND sh -c "set -e; rm -rf \"$2\"; mkdir -p \"$2\"; : > \"$2/s.sqlite\"; cs=\"Provider=SQLite;Data Source=$2/s.sqlite\"
    t=50,49.9,0.1,-0.05,0.4,15
    \"$0\" import \"$1\" --connection \"$cs\" --table survey --create >/dev/null
    for m in rc mc; do
      \"$0\" table --connection \"$cs\" --table survey --declination -2.5 --method $m --tie-in $t --quiet >/dev/null
      \"$0\" export --connection \"$cs\" --table survey > \"$2/table.csv\"
      \"$0\" compute \"$1\" --declination -2.5 --method $m --tie-in $t > \"$2/compute.csv\" 2>/dev/null
      cmp \"$2/table.csv\" \"$2/compute.csv\"
    done
    \"$0\" record --connection \"$cs\" --table survey --depth 1100 --declination -2.5 --tie-in $t --csv --quiet | tail -n 1 | cut -d, -f3 > \"$2/record-czjs\"
    \"$0\" compute \"$1\" --declination -2.5 --tie-in $t 2>/dev/null | tail -n 1 | cut -d, -f4 | cmp - \"$2/record-czjs\" && echo same"
    ${LKRVA} ${FIXTURES}/missing-readings.csv ${work}/table-tie-in)
set_tests_properties(cli.table_tie_in_matches_compute PROPERTIES PASS_REGULAR_EXPRESSION "^same\n$")
