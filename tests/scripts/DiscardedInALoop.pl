#!/usr/bin/env perl
# Prints each place in the given folders' sources that discards widgets in a loop, as "path:line":
# a list of rows or parts emptied by hand to be made again. Rows by key go to a keyed list of the
# design system (SorvelKeyedBox, SorvelLazyColumn, SorvelLazyRowList), which keeps the rows that
# stay and hands the keyboard of one that goes to the row in its place.
use strict;
use warnings;
use File::Find;

my @found;
# Whether the loop on line $j holds line $i.
sub encloses {
    my ($j, $i, $lines) = @_;
    return 1 if $j == $i;
    my ($head) = $lines->[$j] =~ m{^([^/]*)};
    if ($head !~ /\{/) {
        for my $k ($j + 1 .. $i - 1) {
            my ($code) = $lines->[$k] =~ m{^([^/]*)};
            return 0 if $code =~ /[;{}]/;
        }
        return 1;
    }
    my $depth = 0;
    my $opened = 0;
    for my $k ($j .. $i - 1) {
        my ($code) = $lines->[$k] =~ m{^([^/]*)};
        for my $c (split //, $code) {
            if ($c eq '{') { ++$depth; $opened = 1; }
            elsif ($c eq '}') { --$depth; return 0 if $opened && $depth <= 0; }
        }
    }
    return $opened && $depth > 0;
}
sub check {
    my ($path) = @_;
    open(my $in, '<', $path) or die "$path: $!";
    my @lines = <$in>;
    for my $i (0 .. $#lines) {
        next unless $lines[$i] =~ /\bdiscardWidget\s*\(/;
        # The loop over the widgets: one on this line, or one further up whose body holds this
        # line (its braces still open here, or a body without braces of headers alone).
        for (my $j = $i; $j >= 0 && $j >= $i - 20; --$j) {
            next unless $lines[$j] =~ /\b(?:for|while)\s*\(/;
            if (encloses($j, $i, \@lines)) {
                push @found, "$path:" . ($i + 1);
                last;
            }
        }
    }
}

find({ wanted => sub { check($File::Find::name) if /\.(?:cpp|h)$/ && -f }, no_chdir => 1 }, @ARGV);
print "$_\n" for sort @found;
