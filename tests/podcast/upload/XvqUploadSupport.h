/*
 * Builds on the form test fixture to drive the builder window down its upload path without a real
 * server. makeUploadProject writes the artwork, saves the host (password included) through
 * FtpHosts, then writes a project whose three episode records are copies of the shared settings
 * with the password cleared. makeUploadWindow wires a TXvqForm whose episode chooser hands back
 * the test's chooser value and whose default upload runner only records the files and account it
 * was given. resetRecording clears what those recorders caught, so a test can check one step at a
 * time.
 */
#pragma once
// The builder window set up for its upload road: a saved project of three episodes with real WAV
// audio, its host (with the password) in the user's host files, the shipped page templates, and the
// episode chooser and the upload window replaced by recorders the test steers.
#include "platform/base/ProgramFolder.h"
#include "podcast/project/FtpHosts.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/builder/XvqMain.h"
#include "podcast/builder/XvqRules.h"
#include "tests/podcast/XvqFormSupport.h"

#include <QFileInfo>
#include <QImage>

#include <functional>

class XvqUploadTest : public xvqtest::XvqFormTest {
protected:
    // Each episode's audio is episode<n>.wav in the test folder.
    QString audio(int n) const { return path(QStringLiteral("episode%1.wav").arg(n)); }

    // What a record needs so that every check passes (the password comes from the host files).
    void fillForUpload(podcast::PodcastRecord& r)
    {
        r.FeedName = QStringLiteral("weekly.xml");
        r.HTMLFileName = QStringLiteral("weekly.html");
        r.HostName = QStringLiteral("My Host");
        r.HostType = podcast::FtpHostType::Custom;
        r.FTPAddress = QStringLiteral("ftp.example.org");
        r.LoginName = QStringLiteral("anna.ftp");
        r.UserName = QStringLiteral("anna");
        r.Password = QStringLiteral("s3cret");
        r.UploadPath = QStringLiteral("/pod/cast");
        r.PortNo = 2121;
        r.WebsiteLink = QStringLiteral("http://example.org/pod/");
        r.FeedTitle = QStringLiteral("Weekly");
        r.FeedDescription = QStringLiteral("News of the week");
        r.FeedOwner = QStringLiteral("Anna");
        r.FeedOwnerEmail = QStringLiteral("anna@example.org");
        r.Categories = QStringList{QStringLiteral("Arts")};
        r.SubCategories = QStringList{QStringLiteral("Design")};
        r.FeedImagePath = artwork;
    }

    // A saved project of three episodes; edit changes the settings and the episodes before saving.
    QString makeUploadProject(int type, const std::function<void(podcast::PodcastRecord&)>& edit = {})
    {
        // The folder is wiped so each project starts with only the files written here.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // A 300 by 300 picture saved as JPG at the path fillForUpload used for the feed image.
        QImage picture(300, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(artwork, "JPG"));
        podcast::PodcastRecord settings;
        fillForUpload(settings);
        settings.PodcastType = quint8(type);
        // Saved while episode 1 was the current one.
        settings.AudioFileName = QFileInfo(audio(1)).fileName();
        // edit runs on the settings before the host is saved, so edits to host fields also reach
        // the host files, and again on each episode below.
        if (edit)
            edit(settings);
        // The host is saved only while HostName is set; an edit that clears it leaves the host
        // files alone.
        if (!settings.HostName.isEmpty()) {
            QString why;
            EXPECT_TRUE(podcast::FtpHosts().SaveHostInformation(settings, &why)) << why.toStdString();
        }
        // Projects do not keep the password: it comes from the host files.
        settings.Password.clear();
        QList<podcast::PodcastRecord> episodes;
        for (int n = 1; n <= 3; ++n) {
            podcast::PodcastRecord episode = settings;
            makeWave(QFileInfo(audio(n)).fileName());
            episode.AudioFilePath = audio(n);
            episode.ItemTitle = QStringLiteral("Episode %1").arg(n);
            episode.ItemDescription = QStringLiteral("Part %1").arg(n);
            episode.ItemDateTime = QStringLiteral("01/0%1/2026 10:00:00").arg(n);
            // The episode link is built from the website link and the audio file's name.
            episode.ItemURL = podcast::WebLinkOfFile(settings.WebsiteLink, QFileInfo(audio(n)).fileName());
            if (edit)
                edit(episode);
            episodes.append(episode);
        }
        const QString project = path(QStringLiteral("weekly.pdi"));
        // Set after the episodes were copied, so only the project settings carry the count.
        settings.TotalItems = 3;
        EXPECT_EQ(podcast::CreatePDIProject(project, settings, episodes), podcast::PdiOk);
        return project;
    }

    std::unique_ptr<podcast::TXvqForm> makeUploadWindow(podcast::UploadRunner runner = {})
    {
        // The default runner uploads nothing: it keeps the files and account it was given and
        // reports every file as delivered except those equal to deliverAllBut.
        if (!runner) {
            runner = [this](QWidget*, const platform::Messages&, podcast::FtpTransportFactory, const QStringList& files,
                            const podcast::UploadAccount& given) {
                sentFiles = files;
                account = given;
                QStringList delivered = files;
                delivered.removeAll(deliverAllBut);
                return delivered;
            };
        }
        return std::make_unique<podcast::TXvqForm>(podcast::XvqServices{
            .messages = messages,
            .settings = settings,
            .tempFolder = [this] { return temps; },
            .pageFactory = podcast::createXvqPage,
            .ftpTransports = [] { return podcast::makeCurlFtpTransport(); },
            .chooseEpisodes =
                [this](QWidget*, const platform::Messages&, const QString& project) {
                    // The chooser records which project it was asked about and hands back whatever
                    // the test put in chooser.
                    chooserProject = project;
                    return chooser;
                },
            .runUpload = std::move(runner)});
    }

    // Reads one episode's ItemUploaded flag from the saved project, expecting the read to succeed.
    static bool uploadedMark(const QString& project, int episode)
    {
        bool uploaded = false;
        EXPECT_EQ(podcast::ReadPDIItemBool(project, QStringLiteral("ItemUploaded"), episode, uploaded),
                  podcast::PdiOk);
        return uploaded;
    }

    // Clears the recorders between steps of one test; chooser and deliverAllBut are left as set.
    void resetRecording()
    {
        sentFiles.clear();
        account = {};
        chooserProject.clear();
    }

    // Points the program folder at the build's copy, so the shipped page templates are found.
    platform::ProgramFolderOverride programFolder{QStringLiteral(VA_PROGRAM_FOLDER)};
    QString artwork = path(QStringLiteral("art.jpg"));
    std::optional<podcast::ChosenEpisodes> chooser;
    QString deliverAllBut;
    QStringList sentFiles;
    podcast::UploadAccount account;
    QString chooserProject;
};
