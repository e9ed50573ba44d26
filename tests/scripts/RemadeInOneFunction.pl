#!/usr/bin/env perl
# Prints each place in the given folders' sources where one function retires a member widget and
# makes it again, as "path:line member": a part or a list emptied and built anew on every render,
# which takes the keyboard from the learner as the widget holding it goes. A screen builds its
# parts once and sets them in place, and gives what comes and goes to a keyed piece of the design
# system (a list, a tree, a stack of pages, a slot for one replaceable part), which keeps what
# stays and hands the keyboard of what goes to what stands in its place.
#
# A member `name_` is retired by discardWidget(name_), delete name_, name_->deleteLater(),
# leaveWithMotion(name_, ...), drawLeaving(name_, ...), or any of those around
# std::exchange(name_, ...), and made again by `name_ = new ...` or `name_ = make...(...)` (also a
# `make` the owner passed in) in the same function. It allows two kinds of member by their names: a
# toast (`..Toast_`, `toast_`), a notice shown anew that gives the keyboard back where the learner
# came from by its own rule; and a model (`..Model_`), which is no widget. A function that retires a member and makes nothing in its
# place is no such place either.
use strict;
use warnings;
use File::Find;

my @found;

sub check {
    my ($path) = @_;
    open(my $in, '<', $path) or die "$path: $!";
    my @lines = <$in>;
    close($in);
    my $depth = 0;
    my %retired; # member => line where it was retired, in the function being read
    my @braces; # for each open brace, whether it counts towards a function's depth
    my %reported;
    for my $i (0 .. $#lines) {
        my $line = $lines[$i];
        # Code only: no line comment, no string contents.
        (my $code = $line) =~ s{//.*$}{};
        $code =~ s/"(?:[^"\\]|\\.)*"/""/g;
        if ($depth == 0) {
            %retired = ();
        }
        if ($depth >= 1) {
            while ($code =~ /\b(?:discardWidget|leaveWithMotion|drawLeaving)\s*\(\s*(?:std::exchange\s*\(\s*)?([A-Za-z][A-Za-z0-9]*_)\b/g) {
                $retired{$1} //= $i + 1;
            }
            while ($code =~ /\bdelete\s+(?:std::exchange\s*\(\s*)?([A-Za-z][A-Za-z0-9]*_)\b/g) {
                $retired{$1} //= $i + 1;
            }
            while ($code =~ /\b([A-Za-z][A-Za-z0-9]*_)\s*->\s*deleteLater\s*\(/g) {
                $retired{$1} //= $i + 1;
            }
            while ($code =~ /(?<![.>:\w])([A-Za-z][A-Za-z0-9]*_)\s*=\s*(?:new\b|make(?:[A-Z][A-Za-z0-9]*)?\s*\()/g) {
                my $member = $1;
                next if $member =~ /(?:[Tt]oast|Model)_$/;
                if (defined $retired{$member} && !$reported{"$member:$retired{$member}"}++) {
                    push @found, "$path:$retired{$member} $member";
                }
            }
        }
        # A namespace's braces hold functions, not one; so do a class's, defined in the file.
        next if $code =~ /^\s*(?:inline\s+)?namespace\b[^;]*\{\s*$/ || $code =~ /^\s*\}\s*$/ && $line =~ m{//\s*namespace};
        my $holder = $code =~ /^\s*(?:class|struct)\s+\w[^;(]*\{/;
        for my $c (split //, $code) {
            if ($c eq '{') {
                my $counts = $holder ? 0 : 1;
                $holder = 0;
                push @braces, $counts;
                $depth += $counts;
                %retired = () if $counts && $depth == 1;
            } elsif ($c eq '}') {
                $depth -= pop(@braces) // 0;
            }
        }
    }
}

find({ wanted => sub { check($File::Find::name) if /\.cpp$/ && -f }, no_chdir => 1 }, @ARGV);
print "$_\n" for sort @found;
