#!/usr/bin/env perl
# Prints each place in the given folders' sources that discards widgets in a loop, as "path:line":
# a list of rows or parts emptied by hand to be made again. Rows by key go to a keyed list of the
# design system (SorvelKeyedBox, SorvelLazyColumn, SorvelLazyRowList), which keeps the rows that
# stay and hands the keyboard of one that goes to the row in its place.
use strict;
use warnings;
use File::Find;

my @found;
sub check {
    my ($path) = @_;
    open(my $in, '<', $path) or die "$path: $!";
    my @lines = <$in>;
    for my $i (0 .. $#lines) {
        next unless $lines[$i] =~ /\bdiscardWidget\s*\(/;
        # The loop over the widgets: on this line or one of the two before it.
        my $first = $i >= 2 ? $i - 2 : 0;
        for my $j ($first .. $i) {
            if ($lines[$j] =~ /\b(?:for|while)\s*\(/) {
                push @found, "$path:" . ($i + 1);
                last;
            }
        }
    }
}

find({ wanted => sub { check($File::Find::name) if /\.(?:cpp|h)$/ && -f }, no_chdir => 1 }, @ARGV);
print "$_\n" for sort @found;
