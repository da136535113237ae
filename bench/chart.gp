# Draws the throughput chart of bench/run.sh: MB/s of input per tool and
# thread count, one group of bars per input. A bar is the median run, its
# whisker reaches from the slowest run to the fastest; a tool that did not
# run on an input gets "not run" in its place instead of a bar.
#
#   gnuplot -e "DataFile='chart.tsv'; ChartFile='throughput.png'; Run='...'" bench/chart.gp
#
# DataFile: one header line, then one line per input: its quoted name and,
# for every tool, three columns: the MB/s of the median, the slowest and the
# fastest run ('-' in all three where it did not run). The header holds the
# quoted tool title (with its thread count) in the first of its columns.
set terminal pngcairo size 1700,680 font "sans,11" noenhanced
set output ChartFile
set datafile separator "\t"
set datafile columnheaders
set key outside right top vertical Left reverse samplen 1.5 spacing 1.3
if (!exists("Run")) Run = ""
set title "Throughput: MB of input per second (higher is better); bar: median run, whisker: slowest to fastest run\n" . Run
set ylabel "MB/s"
set yrange [0:*]
set offsets 0.5, 0.5, graph 0.2, 0
set grid ytics lc rgb "#dddddd"
set border 3
set xtics nomirror scale 0
set ytics nomirror
set style fill solid 0.9 noborder

Tools = 10
Width = 0.84 / Tools
X(i) = $0 + (i - 0.5 - Tools / 2.0) * Width
# The columns of tool i: its median, slowest and fastest MB/s.
M(i) = 2 + 3 * (i - 1)
Ran(i) = strcol(M(i)) ne "-"
Value(c) = strcol(c) eq "-" ? NaN : column(c)
# kolvanta in blues, the two-pass copy in greys, both by thread count; the peers in orange.
array Colours[Tools] = ["#c6dbef", "#9ecae1", "#4292c6", "#08519c", "#d9d9d9", "#bdbdbd", \
                        "#8c8c8c", "#525252", "#fd8d3c", "#d94801"]

plot for [i=1:Tools] DataFile using (X(i)):(Value(M(i))):(Width) with boxes lc rgb Colours[i] \
         title columnheader(M(i)), \
     for [i=1:Tools] DataFile using (X(i)):(Value(M(i)+1)):(0):(Value(M(i)+2) - Value(M(i)+1)) \
         with vectors nohead lc rgb "#333333" lw 1 notitle, \
     for [i=1:Tools] DataFile using (X(i)):(Ran(i) ? Value(M(i)+2) : NaN):(sprintf("%.0f", Value(M(i)))) \
         with labels offset 0,0.7 font "sans,8" notitle, \
     for [i=1:Tools] DataFile using (X(i)):(Ran(i) ? NaN : 0):("not run") \
         with labels rotate by 90 left offset 0,0.3 font "sans,8" tc rgb "#888888" notitle, \
     DataFile using 0:(0):xtic(1) with points ps 0 notitle
